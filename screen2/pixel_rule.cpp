/*
 * Fills the table by running pixel_colour over every input, nested in the order that row()
 * indexes.
 */
#include "pixel_rule.h"

void build_pixel_expansion_table(PixelExpansionTable& table)
{
    std::size_t at = 0;
    for (unsigned c = 0; c < 256; ++c)
        for (unsigned p = 0; p < 256; ++p)
            for (int x = 0; x < 8; ++x)
                table.entries[at++] = static_cast<std::uint8_t>(
                    pixel_colour(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(p), x));
}
