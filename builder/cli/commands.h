#pragma once
// The subcommands of the reelcart program. Each takes the arguments after
// its own name and returns the process exit code.
int run_build_command(int argc, char** argv);
int run_preview_command(int argc, char** argv);
int run_builder_dialog(int argc, char** argv);
