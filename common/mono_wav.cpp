#include "mono_wav.h"

#include <cstring>

namespace {
void put_u16(std::uint8_t* p, std::uint32_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}
void put_u32(std::uint8_t* p, std::uint32_t value)
{
    put_u16(p, value & 0xFFFF);
    put_u16(p + 2, value >> 16);
}
}  // namespace

void write_mono_wav_header(std::uint8_t* header, std::uint32_t sample_rate, std::int32_t sample_count)
{
    const auto data_bytes = 2 * static_cast<std::uint32_t>(sample_count);
    std::memcpy(header, "RIFF", 4);
    put_u32(header + 4, 36 + data_bytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put_u32(header + 16, 16);
    put_u16(header + 20, 1);  // PCM
    put_u16(header + 22, 1);  // one channel
    put_u32(header + 24, sample_rate);
    put_u32(header + 28, 2 * sample_rate);
    put_u16(header + 32, 2);  // bytes per frame
    put_u16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put_u32(header + 40, data_bytes);
}

std::vector<std::uint8_t> mono_wav_image(std::span<const std::int16_t> samples, int sample_rate)
{
    std::vector<std::uint8_t> image(mono_wav_header_size + samples.size() * 2);
    write_mono_wav_header(image.data(), static_cast<std::uint32_t>(sample_rate), static_cast<std::int32_t>(samples.size()));
    for (std::size_t k = 0; k < samples.size(); ++k)
        put_u16(&image[mono_wav_header_size + 2 * k], static_cast<std::uint16_t>(samples[k]));
    return image;
}
