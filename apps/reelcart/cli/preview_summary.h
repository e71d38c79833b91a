#pragma once
// What a preview prints on standard output when it is done: the cartridge
// type, the time run, the pictures written, the frames the engine drew, the
// samples it played and any VRAM access the VDP would have missed.
#include <string>

#include "machine.h"
#include "preview_run.h"

void print_preview_summary(const Machine& machine, const PreviewRun& run, const std::string& folder, bool type_given);
