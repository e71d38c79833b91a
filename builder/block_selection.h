#pragma once
// Which 8×8 blocks a frame redraws. The screen shadow models what the MSX
// screen shows after the frames chosen so far; a block is redrawn when the
// new picture differs enough from it there and the source bitmap moved in
// that block, or when a single pixel row of the block is far off.
#include <array>
#include <cstdint>

#include "colour_model.h"
#include "frame_sources.h"

// What the screen shows, block by block (b = by × 32 + bx), as colour indices;
// all colour 0 at the start of a build, like the engine's cleared screen.
struct ScreenShadow {
    std::array<std::array<std::uint8_t, 64>, screen_blocks> blocks;
};

struct SelectionLimits {
    std::int64_t block_error_limit = 0;  // T = trunc(64 × image_error)
    std::int64_t row_error_limit = 0;    // 6 × T
    int pixel_threshold = 16;            // a channel moved by 16 or more is a change
};
SelectionLimits selection_limits(double image_error);

// Which tables a changed block's redraw must write, as bits: make's
// records can write either alone (a block that keeps its colours needs its
// patterns only; one whose lines each show one colour, its colours only,
// whatever pattern the screen holds).
enum TableParts : std::uint8_t { pattern_part = 1, colour_part = 2, both_parts = 3 };

// The blocks one frame redraws, in the order they were visited.
struct ChangedBlocks {
    std::array<bool, screen_blocks> flags;
    std::array<std::uint8_t, screen_blocks> parts;   // TableParts of each changed block
    std::array<std::uint16_t, screen_blocks> order;  // block numbers b
    std::size_t count = 0;
    void clear()
    {
        flags.fill(false);
        parts.fill(both_parts);
        count = 0;
    }
};

struct SelectionInputs {
    const PictureGeometry& geometry;
    const PictureBlocks& blocks;
    const RgbFrame& current;
    const RgbFrame& previous;
    const ColorDistanceTable& distance;
    const SelectionLimits& limits;
};

// Visits the picture area row by row from the top, flags the blocks to
// redraw and copies their new colours into the shadow. changed starts cleared.
void select_changed_blocks(const SelectionInputs& in, ScreenShadow& shadow, ChangedBlocks& changed);
