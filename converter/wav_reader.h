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

// Which rule a refused file broke; the dialog shows one of the two messages
// for all of them, the command line names each.
enum class WavFault {
    none,
    too_short,        // fewer than 16 bytes
    no_wave_mark,     // no "WAVE" in the first 1024 bytes: not a RIFF WAVE file
    no_format_chunk,  // no "fmt " chunk header in the first 1024 bytes
    no_data_chunk,    // no "data" chunk header after the format chunk
    not_pcm,          // format tag other than 1 (3 is float, 65534 extensible)
    channels,         // neither 1 nor 2 channels
    bits,             // neither 8 nor 16 bits per sample
    data_truncated,   // the data chunk declares more bytes than the file holds
};

// How strictly the chunk walk and the data length are read. The dialog reads
// as fixed; the command line also takes two things common tools write:
// a data length of 0xFFFFFFFF or 0x7FFFF000 (the writer streamed to a pipe
// and could not go back to fill it in), read as the rest of the file, and
// the pad byte that follows a chunk of odd size.
enum class WavReading { as_fixed, tolerant };

struct WavContents {
    std::string_view message;  // empty on success
    WavFault fault = WavFault::none;
    // Tolerant reading only: what was read otherwise than the fixed rules say.
    bool streamed_length = false;    // the data length was a streaming mark
    bool pad_byte_skipped = false;   // a pad byte behind an odd-sized chunk was stepped over
    WavFormat format;
    std::int32_t data_start = 0;    // offset of the first sample byte
    std::int32_t sample_count = 0;  // N, whole frames only
};

inline constexpr std::string_view wav_not_usable_message = "このファイルは扱えません";
inline constexpr std::string_view wav_bad_length_message = "データ長が正しくありません";

WavContents read_wav(const std::uint8_t* image, std::int32_t length, WavReading reading = WavReading::as_fixed);

// Writes sample_count samples: 8-bit values are centred and scaled up, the
// two channels of a stereo frame are averaged (16-bit: rounded down).
void normalise_samples(const WavFormat& format, const std::uint8_t* first_sample,
                       std::int32_t sample_count, std::int16_t* samples);
