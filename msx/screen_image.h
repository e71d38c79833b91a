#pragma once
// What the screen shows: the SCREEN 2 picture (name, pattern and colour
// tables where the VDP registers put them; colour 0 shows the backdrop
// colour of register 7) as 256 x 192 RGB pixels, coloured by the VDP's
// palette (the TMS9918's fixed colours on an MSX1). Sprites are not drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "vdp.h"

struct RgbImage {
    int width = 256;
    int height = 192;
    std::vector<std::uint8_t> rgb;  // width * height * 3, rows from the top
};

RgbImage render_screen2(const Vdp& vdp);

// Writes image as an 8-bit RGB PNG (libpng); empty on success, else the
// message naming path.
std::string write_png(const RgbImage& image, const std::string& path);
