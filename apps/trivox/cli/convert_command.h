#pragma once
// trivox convert WAV: the dialog's convert button, from a terminal.
#include "program_command_line.h"

void add_convert_command(ProgramCommandLine& line);
