#include "psg_wav.h"

#include "level_table.h"
#include "mono_wav.h"
#include "machine.h"
#include "whole_file.h"

namespace {
// Channel volumes live in PSG registers 8-10 (A, B, C), in the low 4 bits.
void take_volume(const PsgWrite& write, std::array<int, 3>& volumes)
{
    if (write.reg >= psg_register::volume_a && write.reg <= psg_register::volume_c)
        volumes[write.reg - psg_register::volume_a] = write.value & 15;
}
}  // namespace

void PsgVolumeSampler::feed(std::span<const PsgWrite> writes, std::uint64_t end_clock,
                            std::vector<std::int16_t>& out)
{
    std::size_t next = 0;
    for (;; ++next_sample_) {
        const std::uint64_t at = next_sample_ * msx_clock_hz / rate_;  // the clock of this output sample
        if (at >= end_clock)
            break;
        for (; next < writes.size() && writes[next].clock <= at; ++next)
            take_volume(writes[next], volumes_);
        const std::int32_t sum = level_table[static_cast<std::size_t>(volumes_[0])] +
                                 level_table[static_cast<std::size_t>(volumes_[1])] +
                                 level_table[static_cast<std::size_t>(volumes_[2])];
        out.push_back(static_cast<std::int16_t>(sum - 32768));
    }
    // Writes after the last sample taken still set the volumes for the next.
    for (; next < writes.size(); ++next)
        take_volume(writes[next], volumes_);
}

std::vector<std::int16_t> render_psg_volumes(std::span<const PsgWrite> log, std::uint64_t end_clock, int sample_rate)
{
    std::vector<std::int16_t> samples;
    samples.reserve(end_clock * static_cast<std::uint64_t>(sample_rate) / msx_clock_hz + 1);
    PsgVolumeSampler(sample_rate).feed(log, end_clock, samples);
    return samples;
}

std::string write_wav(std::span<const std::int16_t> samples, int sample_rate, const std::string& path)
{
    const std::vector<std::uint8_t> out = mono_wav_image(samples, sample_rate);
    const std::string message = save_whole_file(reelcart_file_messages, path, out.data(), out.size());
    return message.empty() ? message : path + ": " + message;
}
