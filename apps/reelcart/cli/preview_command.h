#pragma once
// reelcart preview ROM: runs a cartridge on the test machine and writes what
// it showed and played.
#include <memory>
#include <optional>
#include <string>

#include "machine.h"
#include "preview_run.h"
#include "program_command_line.h"

void add_preview_command(ProgramCommandLine& line);

// What a preview leaves for its summary.
struct PreviewDone {
    std::unique_ptr<Machine> machine;
    PreviewRun run;
};

// Runs the cartridge in rom_path (its type found from its engine unless
// given) on a machine made from config, and writes settings.folder. Says any
// problem on standard error and returns 1 then, else 0. reelcart make ends
// with it too.
int write_preview(const std::string& rom_path, std::optional<RomType> type, MachineConfig config,
                  const PreviewSettings& settings, PreviewDone& done);
