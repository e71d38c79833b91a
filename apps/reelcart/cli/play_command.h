#pragma once
// reelcart play ROM: the cartridge in a window, in real time with its sound.
#include "program_command_line.h"

void add_play_command(ProgramCommandLine& line);
