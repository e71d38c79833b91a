#pragma once
// One frame's picture pair: the SCREEN 2 picture (".s02", what the engine
// draws) and its 24-bit bitmap (".bmp", the full-colour source that shows
// where the picture moved), turned into the forms the frame loop works on.
#include <array>
#include <cstdint>
#include <string>

#include "block_pool.h"
#include "colour_model.h"
#include "whole_file.h"

constexpr std::size_t screen_blocks = 768;  // 32 × 24 blocks of 8 × 8 pixels
constexpr std::int32_t s02_file_length = 14343;  // 7-byte BSAVE header + VRAM 0x0000-0x37FF

// The pattern and colour tables of a SCREEN 2 picture whose name table holds
// 0-255 in each third: byte (by × 32 + bx) × 8 + n is pixel row n of block
// (bx, by).
struct ScreenPicture {
    std::array<std::uint8_t, 6144> pattern;
    std::array<std::uint8_t, 6144> colour;
};

// 192 rows × 256 pixels, row 0 at the top. Each pixel keeps the bitmap's byte
// order blue, green, red: the frame loop only compares channel with channel.
struct RgbFrame {
    std::array<std::array<std::uint8_t, 256 * 3>, 192> rows;
};

struct PictureGeometry {
    std::int32_t width = 0;          // W
    std::int32_t stored_height = 0;  // H, as the bitmap header gives it
    std::int32_t height = 0;         // H' = H − H mod 8
    std::int32_t columns = 0;        // C = W / 8
    std::int32_t rows = 0;           // R = H' / 8
};

// For each block b = by × 32 + bx of the picture area, its 64 pixels as colour
// indices, row by row from the top.
struct PictureBlocks {
    std::array<std::array<std::uint8_t, 64>, screen_blocks> blocks;
};

struct FrameSources {
    ScreenPicture picture;
    RgbFrame current;
    PictureGeometry geometry;
    PictureBlocks blocks;
};

// "<base><NNNN>.s02" or ".bmp": the picked path less its last 8 characters
// (four digits and the extension), then the number in four digits.
std::string picture_file_name(const std::string& picture_path, std::int32_t number, const char* extension);

// Decodes a pair already in memory (the images as load_whole_file gives
// them; the paths only name the files in messages) into sources, refusing a
// picture or bitmap that is too short or of a form the picture area cannot
// hold. series_geometry as below. Returns the message, or "".
std::string decode_frame_sources(const std::string& s02_path, const LoadedFile& s02, const std::string& bmp_path,
                                 const LoadedFile& bmp, const PixelExpansionTable& expansion,
                                 const PictureGeometry* series_geometry, FrameSources& sources);

// Loads the pair for one picture number into sources. The file images stay in
// the pool. series_geometry, when given, is the size of the series' first
// bitmap, which every later one must match. Returns the message, or "".
std::string load_frame_sources(BlockPool& pool, const std::string& picture_path, std::int32_t number,
                               const PixelExpansionTable& expansion, const PictureGeometry* series_geometry,
                               FrameSources& sources);
