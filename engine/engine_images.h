#pragma once
// The engine images that the builder copies into every cartridge, produced
// from the Z80 source in this folder during the build: the three standard
// ones, and make's three, whose ticks keep 1/60 s on a 50 Hz machine too.
#include <cstdint>
#include <span>

#include "engine_variant.h"
#include "rom_type.h"

// The assembled bytes of the engine for one ROM type (never longer than
// cartridge_layout::engine_area_length).
std::span<const std::uint8_t> engine_image(RomType type, EngineVariant variant = EngineVariant::standard);

// Where the engine keeps, in RAM, the frame records still to draw and the
// number it started with (the same on every ROM type); a preview counts the
// frames drawn from them.
struct EnginePlaybackCounters {
    std::uint16_t frames_left;
    std::uint16_t frame_count;
};
EnginePlaybackCounters engine_playback_counters();
