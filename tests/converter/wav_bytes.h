#pragma once
// Small WAV images for the tests: a canonical 44-byte header and the frames.
#include <cstdint>
#include <cstring>
#include <vector>

namespace wav_bytes {

inline void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int b = 0; b < bytes; ++b) out.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
}

inline void put_id(std::vector<std::uint8_t>& out, const char* id)
{
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(id[k]));
}

// A chunk with any id and body (no pad byte added).
inline void put_chunk(std::vector<std::uint8_t>& out, const char* id, const std::vector<std::uint8_t>& body)
{
    put_id(out, id);
    put(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
}

inline std::vector<std::uint8_t> format_body(int format_tag, int channels, std::uint32_t rate, int bits)
{
    std::vector<std::uint8_t> body;
    const auto frame = static_cast<std::uint32_t>(channels * bits / 8);
    put(body, static_cast<std::uint32_t>(format_tag), 2);
    put(body, static_cast<std::uint32_t>(channels), 2);
    put(body, rate, 4);
    put(body, rate * frame, 4);
    put(body, frame, 2);
    put(body, static_cast<std::uint32_t>(bits), 2);
    return body;
}

// "RIFF" size "WAVE", a format chunk and a data chunk holding frame_bytes.
inline std::vector<std::uint8_t> make_wav(int channels, int bits, std::uint32_t rate,
                                          const std::vector<std::uint8_t>& frame_bytes, int format_tag = 1)
{
    std::vector<std::uint8_t> out;
    put_id(out, "RIFF");
    put(out, static_cast<std::uint32_t>(36 + frame_bytes.size()), 4);
    put_id(out, "WAVE");
    put_chunk(out, "fmt ", format_body(format_tag, channels, rate, bits));
    put_chunk(out, "data", frame_bytes);
    return out;
}

inline std::vector<std::uint8_t> sixteen_bit(const std::vector<std::int16_t>& values)
{
    std::vector<std::uint8_t> out;
    for (std::int16_t v : values) put(out, static_cast<std::uint16_t>(v), 2);
    return out;
}

}  // namespace wav_bytes
