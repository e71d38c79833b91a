#pragma once
// Which mapper a built cartridge is for, read from the image itself: every
// image carries the engine of its type at the engine's place, and the three
// engines differ in their mapper code.
#include <cstdint>
#include <optional>
#include <span>

#include "engine_images.h"
#include "rom_type.h"

// Nothing when no built-in engine is there (not a reelcart cartridge, or one
// built by another version of the engine).
std::optional<RomType> cartridge_type_of(std::span<const std::uint8_t> image);
// Likewise, which engine it plays with: the standard one or make's.
std::optional<EngineVariant> cartridge_engine_of(std::span<const std::uint8_t> image);

// "16k", "8k" or "8kkon", as the command lines name the types.
const char* rom_type_name(RomType type);
