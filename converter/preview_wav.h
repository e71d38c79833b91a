#pragma once
// "<name>_test.wav": how the chosen triples sound under the level model,
// 16-bit mono at the input's sample rate, one sample per input frame.
#include <cstdint>

inline constexpr int preview_header_size = 44;

// Writes the 44-byte header for sample_count samples; the samples follow it.
void write_preview_header(std::uint8_t* header, std::uint32_t sample_rate, std::int32_t sample_count);
