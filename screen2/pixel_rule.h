#pragma once
// The SCREEN 2 rule for one 8-pixel row: the high nibble of the colour byte
// where bit 7 − x of the pattern byte is set, else the low nibble.
#include <array>
#include <cstddef>
#include <cstdint>

// [colour byte c][pattern byte p][pixel x], the rule for every pair.
struct PixelExpansionTable {
    std::array<std::uint8_t, 256 * 256 * 8> entries;
    const std::uint8_t* row(std::uint8_t colour_byte, std::uint8_t pattern_byte) const
    {
        return &entries[(static_cast<std::size_t>(colour_byte) * 256 + pattern_byte) * 8];
    }
};
void build_pixel_expansion_table(PixelExpansionTable& table);

// The colour index of pixel x (0 at the left) of one row.
inline int pixel_colour(std::uint8_t colour_byte, std::uint8_t pattern_byte, int x)
{
    return (pattern_byte >> (7 - x)) & 1 ? colour_byte >> 4 : colour_byte & 15;
}
