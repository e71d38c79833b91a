#pragma once
// The three engine images that the builder copies into every cartridge,
// produced from the Z80 source in this folder during the build.
#include <cstdint>
#include <span>

#include "rom_type.h"

// The assembled bytes of the engine for one ROM type (never longer than the
// space the image layout reserves: 1830 bytes for 16K, 1844 for the 8K types).
std::span<const std::uint8_t> engine_image(RomType type);
