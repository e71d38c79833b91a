#include "wav_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t window_limit = 1024;

std::uint16_t u16_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t u32_at(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool mark_at(const std::uint8_t* p, const char* mark) { return std::memcmp(p, mark, 4) == 0; }

// Steps from chunk header to chunk header (8 + declared size; a pad byte
// after an odd size is not skipped) until the id is found; -1 when the walk
// leaves the window. Positions are 64-bit so that a huge size cannot wrap.
std::int64_t find_chunk(const std::uint8_t* image, std::int64_t window, std::int64_t p,
                        const char* id)
{
    while (p < window) {
        if (mark_at(image + p, id)) return p;
        p += 8 + static_cast<std::int64_t>(u32_at(image + p + 4));
    }
    return -1;
}

}  // namespace

WavContents read_wav(const std::uint8_t* image, std::int32_t length)
{
    WavContents result;
    result.message = wav_not_usable_message;
    const std::int64_t window = std::min<std::int64_t>(window_limit, length);
    if (window < 16) return result;

    std::int64_t wave = 4;
    while (wave < window && !mark_at(image + wave, "WAVE")) ++wave;
    if (wave == window) return result;

    const std::int64_t fmt = find_chunk(image, window, wave + 4, "fmt ");
    if (fmt < 0) return result;
    const std::int64_t data =
        find_chunk(image, window, fmt + 8 + static_cast<std::int64_t>(u32_at(image + fmt + 4)), "data");
    if (data < 0) return result;

    const std::uint8_t* chunk = image + fmt;
    WavFormat format{u16_at(chunk + 8), u16_at(chunk + 10), u32_at(chunk + 12), u16_at(chunk + 22)};
    if (format.format_tag != 1) return result;
    if (format.channels != 1 && format.channels != 2) return result;
    if (format.bits_per_sample != 8 && format.bits_per_sample != 16) return result;

    const std::int64_t declared = u32_at(image + data + 4);
    const std::int64_t available = length - (data + 8);
    if (declared > available) {
        result.message = wav_bad_length_message;
        return result;
    }
    const std::int64_t frame_size = format.channels * format.bits_per_sample / 8;
    result.message = {};
    result.format = format;
    result.data_start = static_cast<std::int32_t>(data + 8);
    result.sample_count = static_cast<std::int32_t>(declared / frame_size);
    return result;
}

void normalise_samples(const WavFormat& format, const std::uint8_t* first_sample,
                       std::int32_t sample_count, std::int16_t* samples)
{
    const int layout = format.bits_per_sample / 8 + 2 * format.channels;
    const std::uint8_t* p = first_sample;
    for (std::int32_t i = 0; i < sample_count; ++i) {
        int sample = 0;
        switch (layout) {
        case 3:  // 8-bit mono
            sample = (p[0] - 128) * 256;
            p += 1;
            break;
        case 4:  // 16-bit mono
            sample = static_cast<std::int16_t>(u16_at(p));
            p += 2;
            break;
        case 5:  // 8-bit stereo
            sample = (p[0] + p[1] - 256) * 128;
            p += 2;
            break;
        default:  // 16-bit stereo: the sum halved, rounded toward minus infinity
            sample = (static_cast<std::int16_t>(u16_at(p)) + static_cast<std::int16_t>(u16_at(p + 2))) >> 1;
            p += 4;
            break;
        }
        samples[i] = static_cast<std::int16_t>(sample);
    }
}
