#pragma once
// The cartridge a preview runs: read whole, its type found from the engine
// inside it, and checked against what the test machine can take.
#include <optional>
#include <string>

#include "interrupt_signal.h"
#include "machine.h"

// Puts the image into config.cartridge and its type into config.rom_type.
// given is the --type of the command line: needed only for an image without
// a reelcart engine, and refused when the engine says otherwise. Returns
// what is wrong with the file, or "".
std::string load_preview_cartridge(const std::string& path, std::optional<RomType> given, MachineConfig& config);

// The --type of a command line ("16k", "8k", "8kkon"); nothing when empty.
std::optional<RomType> given_rom_type(const std::string& name);

// Said of a cartridge the machine's BIOS would not start.
inline constexpr const char* no_cartridge_header = "the BIOS found no cartridge header \"AB\" to start";

struct PreviewOutcome {
    bool cancelled = false;   // Ctrl-C; the folder may hold part of the pictures
    std::string failed_file;  // the file at fault, if one
    std::string failure;      // what is wrong with it, in English
    std::string video_path;   // the video of the run, when it was written
};

// The whole preview of a cartridge built by another command (reelcart make):
// its type from its engine, the machine at 60 Hz, a picture every second for
// seconds, FOLDER/sound.wav, FOLDER/contact.png and the video FOLDER/NAME.mp4
// of the cartridge NAME.rom; a progress bar on a terminal, nothing on
// standard output.
PreviewOutcome preview_cartridge(const std::string& rom_path, const std::string& folder, double seconds,
                                 MsxGeneration generation, InterruptCatcher& interrupt);
