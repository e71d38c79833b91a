#pragma once
// One picture of a series on disk: the SCREEN 2 BSAVE image (".s02", what
// the engine draws) and the 24-bit bitmap of its source frame (".bmp", the
// full colour that shows where the picture moved). The importer writes
// pairs, the builder reads them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fault.h"
#include "screen_picture.h"
#include "source_frame.h"
#include "whole_file.h"

// 192 rows × 256 pixels, row 0 at the top. Each pixel keeps the bitmap's byte
// order blue, green, red: the builder only compares channel with channel.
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

// The two files' bytes, as a series kept in memory holds them.
struct PicturePairImages {
    std::vector<std::uint8_t> s02;
    std::vector<std::uint8_t> bmp;
};

// Writing.

// The BSAVE image of VRAM 0x0000-0x37FF (14343 bytes): the picture's
// pattern and colour tables, the name table counting 0-255 in each third,
// and no sprites.
std::vector<std::uint8_t> screen2_file_image(const ScreenPicture& picture);

// The frame as an uncompressed 24-bit bottom-up bitmap.
std::vector<std::uint8_t> bitmap_file_image(const SourceFrame& frame);

PicturePairImages picture_pair_images(const ScreenPicture& picture, const SourceFrame& frame);

// Writes both files, each through a temporary file renamed into place, so
// that a failure leaves whatever was there before whole. Returns "" or an
// English message naming the file that could not be written.
std::string write_picture_pair(const std::string& s02_path, const std::string& bmp_path,
                               const PicturePairImages& images);
std::string write_picture_pair(const std::string& s02_path, const std::string& bmp_path, const ScreenPicture& picture,
                               const SourceFrame& frame);

// Reading: each returns no fault, or the contents' fault with the message
// "PATH : 日本語 : English".

// The picture's tables from a BSAVE image, refusing one that is too short.
Fault read_screen2_image(const std::string& path, const LoadedFile& s02, ScreenPicture& picture);

// The bitmap's size and rows 0 to H' − 1, refusing a form the picture area
// cannot hold. series_geometry, when given, is the size of the series' first
// bitmap, which every later one must match.
Fault read_bitmap_image(const std::string& path, const LoadedFile& bmp, const PictureGeometry* series_geometry,
                        PictureGeometry& geometry, RgbFrame& frame);
