#pragma once
// A picture as the importer hands it on: sRGB, 8 bits a channel in the byte
// order red, green, blue, top row first, no row padding.
#include <cstdint>
#include <vector>

struct SourceFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width × height × 3
};
