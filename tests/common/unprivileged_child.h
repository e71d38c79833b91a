#pragma once
// File permissions bind every user but root, and CI runs the tests as root:
// a check of what a user may not write runs in a child process that has
// dropped root first, so that it runs in CI too.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

// Runs check in a child process. Under root the child first gives folder
// (and everything in it) to the unprivileged user "nobody" and becomes that
// user; otherwise it runs as it is. check returns "" when everything held,
// else what did not.
::testing::AssertionResult holds_for_unprivileged_user(const std::filesystem::path& folder,
                                                       const std::function<std::string()>& check);
