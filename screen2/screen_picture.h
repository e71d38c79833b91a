#pragma once
// A SCREEN 2 picture as the cartridge draws it: the pattern and colour
// tables of VRAM, with the name table counting 0-255 in each third.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t screen_blocks = 768;       // 32 × 24 blocks of 8 × 8 pixels
constexpr std::int32_t s02_file_length = 14343;  // 7-byte BSAVE header + VRAM 0x0000-0x37FF

// Byte (by × 32 + bx) × 8 + n of each table is pixel row n of block (bx, by).
struct ScreenPicture {
    std::array<std::uint8_t, 6144> pattern;
    std::array<std::uint8_t, 6144> colour;
};
