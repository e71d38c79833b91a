#pragma once
// The three windows, built with stand-in commands, for the checks that
// look at every control of every window.
#include <memory>
#include <vector>

#include <QWidget>

#include "ui_test_support.h"

struct DialogWindows {
    FakePrompts prompts;
    std::vector<std::pair<const char*, std::unique_ptr<QWidget>>> windows;
};

// "builder", "converter" and "progress" (showing its widest text).
std::unique_ptr<DialogWindows> make_dialog_windows();
