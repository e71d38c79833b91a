#pragma once
// The cartridge a preview runs: read whole, its type found from the engine
// inside it, and checked against what the test machine can take.
#include <optional>
#include <string>

#include "machine.h"

// Puts the image into config.cartridge and its type into config.rom_type.
// given is the --type of the command line: needed only for an image without
// a reelcart engine, and refused when the engine says otherwise. Returns
// what is wrong with the file, or "".
std::string load_preview_cartridge(const std::string& path, std::optional<RomType> given, MachineConfig& config);
