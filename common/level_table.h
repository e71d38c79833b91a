#pragma once
// The PSG's output level for each 4-bit volume, shared by the converter's
// model and the test machine's sound output, so that a preview sounds as the
// converter heard it: a channel at volume 15 gives one third of the 16-bit
// range (three channels at 15 give 65535), and each step down divides the
// level by the square root of 2 (3 dB).
#include <array>
#include <cstdint>

inline constexpr std::array<std::int32_t, 16> level_table{
    0, 171, 241, 341, 483, 683, 965, 1365, 1931, 2731, 3862, 5461, 7723, 10923, 15447, 21845};
