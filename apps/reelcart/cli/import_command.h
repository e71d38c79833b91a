#pragma once
// reelcart import VIDEO --out DIR: a video's pictures as a series that
// `reelcart build` and the dialog read.
#include "program_command_line.h"

void add_import_command(ProgramCommandLine& line);
