#pragma once
// The parts of a program that need large libraries (Qt for the dialogs,
// FFmpeg for video and sound files) are modules beside it, opened when a
// command needs them: "NAME.so" in the program's module folder
// (../lib/reelcart from the program, installed and in the build tree).
#include <string>
#include <string_view>

// The address of symbol in module NAME, or nullptr after saying on standard
// error why it could not be had ("program: PATH: cannot be loaded: ...").
void* program_module_symbol(std::string_view program, const std::string& module, const char* symbol);

// Runs the module's `int entry(int argc, char** argv)`; 1 when it cannot be had.
int run_program_module(std::string_view program, const std::string& module, const char* entry, int argc,
                       char** argv);
