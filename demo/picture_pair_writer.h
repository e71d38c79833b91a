#pragma once
// Writes one picture of a series the way the builder reads it: a SCREEN 2
// BSAVE image ("<base>.s02") and the matching 24-bit bitmap ("<base>.bmp").
#include <cstdint>
#include <string>
#include <vector>

#include "rgb_picture.h"

// The BSAVE image of VRAM 0x0000-0x37FF (14343 bytes) showing the picture in
// the top-left blocks of the screen; each 8-pixel row gets the two MSX1
// colours (1-15) that match it best. Width and height are multiples of 8, at
// most 256 × 192.
std::vector<std::uint8_t> screen2_image(const RgbPicture& picture);

// A 24-bit uncompressed bottom-up bitmap of the picture.
std::vector<std::uint8_t> bitmap_image(const RgbPicture& picture);

// Writes "<base>.s02" and "<base>.bmp"; false when a file cannot be written.
bool write_picture_pair(const RgbPicture& picture, const std::string& base);

// "<folder>/<name><NNNN>", the base of picture number in a series.
std::string series_base(const std::string& folder, const std::string& name, int number);

bool write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
