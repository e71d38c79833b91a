#include "wav_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t window_limit = 1024;
constexpr std::uint32_t streamed_length_marks[] = {0xFFFFFFFFu, 0x7FFFF000u};

std::uint16_t u16_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t u32_at(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool mark_at(const std::uint8_t* p, const char* mark) { return std::memcmp(p, mark, 4) == 0; }

bool printable_id_at(const std::uint8_t* p)
{
    for (int k = 0; k < 4; ++k)
        if (p[k] < 0x20 || p[k] > 0x7E) return false;
    return true;
}

// Tolerant reading: behind a chunk of odd size comes a pad byte, unless the
// writer left it out; the byte is stepped over when it is the next header
// that starts one byte later.
std::int64_t after_pad(const std::uint8_t* image, std::int64_t window, std::int64_t p, std::uint32_t size,
                       WavReading reading, bool& pad_skipped)
{
    if (reading == WavReading::tolerant && size % 2 == 1 && p + 1 < window && !printable_id_at(image + p) &&
        printable_id_at(image + p + 1)) {
        pad_skipped = true;
        return p + 1;
    }
    return p;
}

// Steps from chunk header to chunk header (8 + declared size; as fixed, a pad
// byte after an odd size is not skipped) until the id is found; -1 when the
// walk leaves the window. Positions are 64-bit so that a huge size cannot wrap.
std::int64_t find_chunk(const std::uint8_t* image, std::int64_t window, std::int64_t p,
                        const char* id, WavReading reading, bool& pad_skipped)
{
    while (p < window) {
        if (mark_at(image + p, id)) return p;
        const std::uint32_t size = u32_at(image + p + 4);
        p = after_pad(image, window, p + 8 + static_cast<std::int64_t>(size), size, reading, pad_skipped);
    }
    return -1;
}

WavFault format_fault(const WavFormat& format)
{
    if (format.format_tag != 1) return WavFault::not_pcm;
    if (format.channels != 1 && format.channels != 2) return WavFault::channels;
    if (format.bits_per_sample != 8 && format.bits_per_sample != 16) return WavFault::bits;
    return WavFault::none;
}

}  // namespace

WavContents read_wav(const std::uint8_t* image, std::int32_t length, WavReading reading)
{
    WavContents result;
    result.message = wav_not_usable_message;
    const auto refuse = [&result](WavFault fault) {
        result.fault = fault;
        return result;
    };
    const std::int64_t window = std::min<std::int64_t>(window_limit, length);
    if (window < 16) return refuse(WavFault::too_short);

    std::int64_t wave = 4;
    while (wave < window && !mark_at(image + wave, "WAVE")) ++wave;
    if (wave == window) return refuse(WavFault::no_wave_mark);

    bool pad_skipped = false;
    const std::int64_t fmt = find_chunk(image, window, wave + 4, "fmt ", reading, pad_skipped);
    if (fmt < 0) return refuse(WavFault::no_format_chunk);
    const std::uint32_t fmt_size = u32_at(image + fmt + 4);
    const std::int64_t after_fmt =
        after_pad(image, window, fmt + 8 + static_cast<std::int64_t>(fmt_size), fmt_size, reading, pad_skipped);
    const std::int64_t data = find_chunk(image, window, after_fmt, "data", reading, pad_skipped);
    if (data < 0) return refuse(WavFault::no_data_chunk);

    const std::uint8_t* chunk = image + fmt;
    WavFormat format{u16_at(chunk + 8), u16_at(chunk + 10), u32_at(chunk + 12), u16_at(chunk + 22)};
    result.format = format;
    if (const WavFault fault = format_fault(format); fault != WavFault::none) return refuse(fault);

    std::int64_t declared = u32_at(image + data + 4);
    const std::int64_t available = length - (data + 8);
    if (declared > available) {
        // A header cut off by the end of the file leaves nothing to stream.
        const bool streamed = reading == WavReading::tolerant && available >= 0 &&
                              std::find(std::begin(streamed_length_marks), std::end(streamed_length_marks),
                                        static_cast<std::uint32_t>(declared)) != std::end(streamed_length_marks);
        if (!streamed) {
            result.message = wav_bad_length_message;
            return refuse(WavFault::data_truncated);
        }
        declared = available;
        result.streamed_length = true;
    }
    result.pad_byte_skipped = pad_skipped;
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
