#pragma once
// A full-colour picture in memory: rows top to bottom, pixels red, green, blue.
#include <cstdint>
#include <vector>

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width × height × 3

    RgbPicture(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w * h * 3)) {}
    std::uint8_t* pixel(int x, int y) { return &rgb[static_cast<std::size_t>((y * width + x) * 3)]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgb[static_cast<std::size_t>((y * width + x) * 3)]; }
};
