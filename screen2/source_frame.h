#pragma once
// One scaled frame of the source video, as the importer takes it.
#include <cstdint>
#include <vector>

// sRGB, 8 bits a channel, red, green, blue, top row first, no row padding.
// The width is a multiple of 8 from 8 to 256, the height a multiple of 8
// from 8 to 192.
struct SourceFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width × height × 3
};
