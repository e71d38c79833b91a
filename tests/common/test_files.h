#pragma once
// Whole files in and out for the tests of every part.
#include <cstdint>
#include <filesystem>
#include <vector>

// Writes bytes as the whole file, making its folders; throws when it cannot.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// The whole file; empty when it cannot be read.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);
