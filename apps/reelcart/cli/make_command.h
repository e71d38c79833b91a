#pragma once
// reelcart make VIDEO: from any video file to a cartridge in one command.
#include "program_command_line.h"

void add_make_command(ProgramCommandLine& line);
