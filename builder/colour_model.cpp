#include "colour_model.h"

#include <cstdlib>

const Palette16 msx1_built_in_palette = {
    0, 0, 0,  0, 0, 0,  3, 5, 3,  4, 6, 4,  3, 2, 7,  4, 3, 7,  5, 3, 2,  3, 5, 6,
    6, 3, 2,  6, 4, 3,  5, 6, 3,  6, 6, 4,  2, 4, 1,  5, 3, 5,  5, 5, 5,  7, 7, 7,
};

const Palette16 msx2_built_in_palette = {
    0, 0, 0,  0, 0, 0,  1, 6, 1,  3, 7, 3,  1, 1, 7,  2, 3, 7,  5, 1, 1,  2, 6, 7,
    7, 1, 1,  7, 3, 3,  6, 6, 1,  6, 6, 3,  1, 4, 1,  6, 2, 5,  5, 5, 5,  7, 7, 7,
};

void build_pixel_expansion_table(PixelExpansionTable& table)
{
    std::size_t at = 0;
    for (unsigned c = 0; c < 256; ++c)
        for (unsigned p = 0; p < 256; ++p)
            for (unsigned x = 0; x < 8; ++x)
                table.entries[at++] = static_cast<std::uint8_t>((p >> (7 - x)) & 1 ? c >> 4 : c & 15);
}

void build_color_distance_table(const Palette16& palette, ColorDistanceTable& table)
{
    // A configuration file may hold any 32-bit values; 64-bit arithmetic keeps
    // the sum defined, and the result wraps to 32 bits like the stored values.
    const auto difference = [](std::int32_t x, std::int32_t y) {
        return std::llabs(std::int64_t{x} - std::int64_t{y});
    };
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            table[static_cast<std::size_t>(a * 16 + b)] = static_cast<std::int32_t>(
                30 * difference(palette_red(palette, a), palette_red(palette, b)) +
                59 * difference(palette_green(palette, a), palette_green(palette, b)) +
                11 * difference(palette_blue(palette, a), palette_blue(palette, b)));
}
