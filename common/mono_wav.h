#pragma once
// The one WAV form the programs write: 16-bit mono PCM behind the canonical
// 44-byte header (trivox's preview, make's sound.wav, the test machine's
// recordings, the demo tune).
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int mono_wav_header_size = 44;

// Writes the header for sample_count samples; the samples follow it.
void write_mono_wav_header(std::uint8_t* header, std::uint32_t sample_rate, std::int32_t sample_count);

// The whole file: the header, then the samples little-endian.
std::vector<std::uint8_t> mono_wav_image(std::span<const std::int16_t> samples, int sample_rate);
