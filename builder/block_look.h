#pragma once
// How an 8 × 8 block looks from a viewing distance, for choosing which
// blocks to redraw first: the mean colour of each of its 4 cells of 4 × 4
// pixels (a whole tile of the ordered dither, which the eye sees as one
// colour), averaged in linear light and given in CIELAB (D65), to be
// compared by CIEDE2000 as the pictures are judged.
#include <array>
#include <cstdint>

#include "colour_model.h"
#include "frame_sources.h"

struct BlockLook {
    std::array<std::array<float, 3>, 4> cells;
};

class BlockLookMaker {
public:
    // Colour indices show the palette's colours as the screen does.
    explicit BlockLookMaker(const Palette16& palette);

    // A block of 64 colour indices, row by row.
    BlockLook of_colours(const std::uint8_t* indices) const;
    // Block (bx, by) of a bitmap (blue, green, red per pixel, sRGB).
    BlockLook of_bitmap(const RgbFrame& frame, std::int32_t bx, std::int32_t by) const;

private:
    BlockLook finish(const std::array<std::array<float, 3>, 4>& linear_sums) const;

    std::array<float, 256> linear_{};                    // sRGB byte to linear light
    std::array<std::array<float, 3>, 16> palette_{};     // index to linear red, green, blue
};

// The sum over the 4 cells of their CIEDE2000, × 4: 16 for a block that is
// one just noticeable step (about 1) off everywhere.
float look_distance(const BlockLook& a, const BlockLook& b);
