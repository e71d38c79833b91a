#include "colour_model.h"

#include <cstdlib>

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
