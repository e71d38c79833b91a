#pragma once
// The subcommands of the trivox program. Each takes the arguments after its
// own name and returns the process exit code.
int run_convert_command(int argc, char** argv);
int run_converter_dialog(int argc, char** argv);
