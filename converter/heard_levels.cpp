#include "heard_levels.h"

#include "heard_band.h"
#include "volume_write_timing.h"

void heard_levels(std::span<const std::uint8_t> stream, const VolumeTable& table,
                  const std::function<void(double)>& take)
{
    HeardStaircase heard(engine_heard_band, 0);
    constexpr auto period = static_cast<std::uint64_t>(sample_period_tstates);
    // Sample i's period starts at its A write; the staircase is complete
    // `reach` ahead of the moment taken.
    const auto lead = static_cast<std::size_t>(heard.reach() / sample_period_tstates) + 2;
    int a = 0, b = 0, c = 0;
    std::size_t written = 0;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        for (; written < stream.size() && written <= i + lead; ++written) {
            const VolumeTriple triple = table[stream[written]];
            const std::uint64_t start = written * period;
            a = volume_a(triple);
            heard.step(start, psg_volume_level(a, b, c));
            b = volume_b(triple);
            heard.step(start + volume_b_delay, psg_volume_level(a, b, c));
            c = volume_c(triple);
            heard.step(start + volume_c_delay, psg_volume_level(a, b, c));
        }
        take(heard.at((static_cast<double>(i) + 0.5) * sample_period_tstates));
    }
}

std::vector<double> heard_levels(std::span<const std::uint8_t> stream, const VolumeTable& table)
{
    std::vector<double> levels;
    levels.reserve(stream.size());
    heard_levels(stream, table, [&](double level) { levels.push_back(level); });
    return levels;
}
