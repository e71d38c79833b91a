#pragma once
// reelcart make --window: the make window, for people who do not use a
// terminal; it runs the same chain as the command line.
#include <CLI/CLI.hpp>

struct MakeOptions;

void add_make_window_options(CLI::App& command, MakeOptions& options);

// Opens the window (the player module); its exit status.
int open_make_window(const MakeOptions& options);
