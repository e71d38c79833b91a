#pragma once
// The 8-bit value that a 3-bit MSX palette level (0-7) shows as. The test
// machine's screen and the picture importer both use it, so that what the
// importer optimises for is exactly what the screen shows.
#include <cstdint>

inline std::uint8_t colour_level_to_byte(int level) { return static_cast<std::uint8_t>(level * 255 / 7); }
