#pragma once
// The MSX colours behind the palette indices 0-15 and the two lookup tables
// that make comparing pictures cheap.
#include <array>
#include <cstdint>

// 16 colours, each red, green, blue on the MSX2 scale 0-7; colour 0 first.
using Palette16 = std::array<std::int32_t, 48>;

// The MSX1 colours on the 0-7 scale, and the MSX2 power-on palette.
extern const Palette16 msx1_built_in_palette;
extern const Palette16 msx2_built_in_palette;

inline std::int32_t palette_red(const Palette16& p, int colour) { return p[static_cast<std::size_t>(colour * 3)]; }
inline std::int32_t palette_green(const Palette16& p, int colour) { return p[static_cast<std::size_t>(colour * 3 + 1)]; }
inline std::int32_t palette_blue(const Palette16& p, int colour) { return p[static_cast<std::size_t>(colour * 3 + 2)]; }

// [colour byte c][pattern byte p][pixel x]: the SCREEN 2 rule for one 8-pixel
// row, the high nibble where bit 7 − x of p is set, else the low nibble.
struct PixelExpansionTable {
    std::array<std::uint8_t, 256 * 256 * 8> entries;
    const std::uint8_t* row(std::uint8_t colour_byte, std::uint8_t pattern_byte) const
    {
        return &entries[(static_cast<std::size_t>(colour_byte) * 256 + pattern_byte) * 8];
    }
};
void build_pixel_expansion_table(PixelExpansionTable& table);

// [new colour × 16 + shown colour]: 30·|Δred| + 59·|Δgreen| + 11·|Δblue|,
// the luma weights scaled by 100 on absolute differences.
using ColorDistanceTable = std::array<std::int32_t, 256>;
void build_color_distance_table(const Palette16& palette, ColorDistanceTable& table);
