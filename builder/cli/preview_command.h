#pragma once
// reelcart preview ROM: runs a cartridge on the test machine and writes what
// it showed and played.
#include "program_command_line.h"

void add_preview_command(ProgramCommandLine& line);
