#pragma once
// Reading a PCM WAV image (loaded whole, with at least 4096 zeroed bytes
// after the file) into one signed 16-bit mono sample per frame. Only the
// first 1024 bytes are searched for the marks and chunk headers; the samples
// may run to the end of the file.
#include <cstdint>
#include <string_view>

struct WavFormat {
    std::uint16_t format_tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t bits_per_sample = 0;
};

struct WavContents {
    std::string_view message;  // empty on success
    WavFormat format;
    std::int32_t data_start = 0;    // offset of the first sample byte
    std::int32_t sample_count = 0;  // N, whole frames only
};

inline constexpr std::string_view wav_not_usable_message = "このファイルは扱えません";
inline constexpr std::string_view wav_bad_length_message = "データ長が正しくありません";

WavContents read_wav(const std::uint8_t* image, std::int32_t length);

// Writes sample_count samples: 8-bit values are centred and scaled up, the
// two channels of a stereo frame are averaged (16-bit: rounded down).
void normalise_samples(const WavFormat& format, const std::uint8_t* first_sample,
                       std::int32_t sample_count, std::int16_t* samples);
