#include "psg_wav.h"

#include <array>

#include "level_table.h"
#include "machine.h"
#include "whole_file.h"

std::vector<std::int16_t> render_psg_volumes(std::span<const PsgWrite> log, std::uint64_t end_clock, int sample_rate)
{
    const auto rate = static_cast<std::uint64_t>(sample_rate);
    const std::uint64_t count = end_clock * rate / msx_clock_hz;
    std::vector<std::int16_t> samples;
    samples.reserve(count);
    std::array<int, 3> volumes{};
    std::size_t next = 0;
    for (std::uint64_t n = 0; n < count; ++n) {
        const std::uint64_t at = n * msx_clock_hz / rate;  // the clock of output sample n
        for (; next < log.size() && log[next].clock <= at; ++next) {
            const PsgWrite& write = log[next];
            if (write.reg >= 8 && write.reg <= 10)
                volumes[write.reg - 8] = write.value & 15;
        }
        const std::int32_t sum = level_table[static_cast<std::size_t>(volumes[0])] +
                                 level_table[static_cast<std::size_t>(volumes[1])] +
                                 level_table[static_cast<std::size_t>(volumes[2])];
        samples.push_back(static_cast<std::int16_t>(sum - 32768));
    }
    return samples;
}

namespace {
void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void put_text(std::vector<std::uint8_t>& out, const char* text)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(text[i]));
}
}  // namespace

std::string write_wav(std::span<const std::int16_t> samples, int sample_rate, const std::string& path)
{
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sample_rate);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    put_text(out, "RIFF");
    put32(out, 36 + data_bytes);
    put_text(out, "WAVE");
    put_text(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    put_text(out, "data");
    put32(out, data_bytes);
    for (std::int16_t sample : samples)
        put16(out, static_cast<std::uint16_t>(sample));
    const std::string message = save_whole_file(reelcart_file_messages, path, out.data(), out.size());
    return message.empty() ? message : path + ": " + message;
}
