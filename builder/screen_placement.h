#pragma once
// Where the picture area sits on the 32 × 24 block screen: centred, with
// the VRAM address bytes of its top block row (the write bit set) and of its
// left block column, as the header gives them to the engine and as make's
// records name each block.
#include <cstdint>

#include "picture_pair.h"

constexpr std::int32_t first_row_address(const PictureGeometry& g) { return (24 - g.rows) / 2 + 0x40; }
constexpr std::int32_t first_column_address(const PictureGeometry& g) { return ((32 - g.columns) >> 1) * 8; }

// The VRAM write address of the patterns of block (bx, by) of the area; its
// colours are 0x2000 above.
constexpr std::uint16_t block_write_address(const PictureGeometry& g, std::int32_t bx, std::int32_t by)
{
    return static_cast<std::uint16_t>((first_row_address(g) + by) << 8 | (first_column_address(g) + 8 * bx));
}
