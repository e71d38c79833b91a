#pragma once
// reelcart without arguments: the builder dialog, until it closes; returns
// the exit status.
int run_builder_dialog(int argc, char** argv);
