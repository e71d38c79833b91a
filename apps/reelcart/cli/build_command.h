#pragma once
// reelcart build: the dialog's create button, driven by options.
#include "program_command_line.h"

void add_build_command(ProgramCommandLine& line);
