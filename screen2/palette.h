#pragma once
// The MSX colours behind the palette indices 0-15.
#include <array>
#include <cstddef>
#include <cstdint>

// 16 colours, each red, green, blue on the MSX2 scale 0-7; colour 0 first.
using Palette16 = std::array<std::int32_t, 48>;

// The MSX1 colours on the 0-7 scale, and the MSX2 power-on palette.
extern const Palette16 msx1_built_in_palette;
extern const Palette16 msx2_built_in_palette;

inline std::int32_t palette_red(const Palette16& p, int colour) { return p[static_cast<std::size_t>(colour * 3)]; }
inline std::int32_t palette_green(const Palette16& p, int colour) { return p[static_cast<std::size_t>(colour * 3 + 1)]; }
inline std::int32_t palette_blue(const Palette16& p, int colour) { return p[static_cast<std::size_t>(colour * 3 + 2)]; }
