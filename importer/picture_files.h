#pragma once
// One picture of a series as the builder reads it: the SCREEN 2 BSAVE image
// (".s02") and the 24-bit bitmap of its source frame (".bmp").
#include <cstdint>
#include <string>
#include <vector>

#include "frame_sources.h"
#include "source_frame.h"

// The BSAVE image of VRAM 0x0000-0x37FF (14343 bytes): the picture's
// pattern and colour tables, the name table counting 0-255 in each third,
// and no sprites.
std::vector<std::uint8_t> screen2_file_image(const ScreenPicture& picture);

// The frame as an uncompressed 24-bit bottom-up bitmap.
std::vector<std::uint8_t> bitmap_file_image(const SourceFrame& frame);

// Writes both files, each through a temporary file renamed into place, so
// that a failure leaves whatever was there before whole. Returns "" or an
// English message naming the file that could not be written.
std::string write_picture_pair(const std::string& s02_path, const std::string& bmp_path, const ScreenPicture& picture,
                               const SourceFrame& frame);
