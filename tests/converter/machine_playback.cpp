#include "machine_playback.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "heard_band.h"
#include "heard_sound.h"
#include "psg_wav.h"

namespace {
constexpr std::size_t samples_per_frame = 234;  // two ticks at 7033 Hz, a little over
// Longer than any period of the playback paths (509, some 69 more while drawing).
constexpr std::uint64_t held_period = sample_period_tstates + 100;

// A PSG log's volume writes as heard, band-limited, at moments that never go
// back; clock_of moves a write's clock into the moments' time.
class HeardLog {
public:
    explicit HeardLog(const std::vector<PsgWrite>& log) : log_(log) {}

    template <typename ClockOf>
    double at(double moment, ClockOf clock_of)
    {
        for (; given_ < log_.size(); ++given_) {
            const PsgWrite& write = log_[given_];
            const std::uint64_t clock = clock_of(write.clock);
            if (static_cast<double>(clock) >= moment + staircase_.reach()) break;
            if (write.reg < 8 || write.reg > 10) continue;
            volumes_[write.reg - 8] = write.value & 15;
            staircase_.step(clock, psg_volume_level(volumes_[0], volumes_[1], volumes_[2]));
        }
        return staircase_.at(moment);
    }
    double reach() const { return staircase_.reach(); }

private:
    const std::vector<PsgWrite>& log_;
    HeardStaircase staircase_{engine_heard_band, 0};
    int volumes_[3] = {0, 0, 0};
    std::size_t given_ = 0;
};
}

MachinePlayback play_on_test_machine(std::span<const std::uint8_t> stream, const VolumeTable& table,
                                     EngineVariant engine)
{
    Clip clip;
    clip.engine = engine;
    const std::size_t frames = stream.size() / samples_per_frame + 4;
    for (std::size_t f = 0; f < frames; ++f) {
        clip.frames.push_back(ClipFrame{f % 3 == 0 ? std::vector<int>{0, 1, 40, 100} : std::vector<int>{}, 2});
    }
    clip.sound.assign(stream.begin(), stream.end());
    clip.rom_size = 131072;
    while (clip.rom_size < stream.size() + frames * 100 + 8192) clip.rom_size *= 2;
    MachineConfig config = machine_config(clip);
    write_volume_table_planes(table, config.cartridge.data() + 16);
    Machine machine(config);
    MachinePlayback played;
    if (!run_to_playback(machine, clip.type)) return played;
    machine.run_for((stream.size() + 100) * 600);
    played.samples = played_samples(machine.psg());
    played.log = machine.psg().log();
    if (played.samples.empty()) return played;

    // The level at every T-state, fed to the renderer one period at a time.
    PsgVolumeSampler sampler(static_cast<int>(msx_clock_hz));
    std::vector<std::int16_t> levels;
    std::size_t next_write = 0;
    const auto render_to = [&](std::uint64_t end_clock) {
        const std::size_t from = next_write;
        while (next_write < played.log.size() && played.log[next_write].clock < end_clock) ++next_write;
        levels.clear();
        sampler.feed(std::span(played.log).subspan(from, next_write - from), end_clock, levels);
    };
    render_to(played.samples[0].clock);
    for (std::size_t i = 0; i + 1 < played.samples.size(); ++i) {
        render_to(played.samples[i + 1].clock);
        double total = 0;
        for (std::int16_t level : levels) total += level;
        played.heard.push_back(total / static_cast<double>(levels.size()));
    }

    // In band: the same log as heard, in the middle of each sample period.
    // The tick interrupt holds a sample some 300 T-states longer than any
    // playback path does; that stretch is cut out (every later write comes
    // that much earlier), so that what is compared is the playback's sound.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> cuts{{0, 0}};  // from this clock on, so much cut
    for (std::size_t i = 0; i + 1 < played.samples.size(); ++i) {
        const std::uint64_t length = played.samples[i + 1].clock - played.samples[i].clock;
        played.periods.push_back(length);
        if (length > held_period)
            cuts.emplace_back(played.samples[i + 1].clock, cuts.back().second + length - sample_period_tstates);
    }
    const auto without_holds = [&](std::uint64_t clock) {
        const auto after = std::upper_bound(cuts.begin(), cuts.end(), std::make_pair(clock, ~std::uint64_t{0}));
        return clock - std::prev(after)->second;
    };
    HeardLog heard(played.log);
    for (std::size_t i = 0; i + 1 < played.samples.size(); ++i) {
        const double moment = static_cast<double>(without_holds(played.samples[i].clock)) + sample_period_tstates / 2.0;
        played.in_band.push_back(heard.at(moment, without_holds));
    }
    return played;
}

std::vector<double> send_seconds(const MachinePlayback& played)
{
    std::vector<double> seconds;
    seconds.reserve(played.samples.size());
    for (const Sample& s : played.samples)
        seconds.push_back(static_cast<double>(s.clock - played.samples.front().clock) / static_cast<double>(msx_clock_hz));
    return seconds;
}

std::vector<double> heard_in_even_time(const MachinePlayback& played)
{
    std::vector<double> in_band;
    if (played.samples.size() < 2) return in_band;
    HeardLog heard(played.log);
    const double first = static_cast<double>(played.samples.front().clock);
    const double last = static_cast<double>(played.samples.back().clock);
    for (double moment = first; moment + heard.reach() < last; moment += sample_period_tstates)
        in_band.push_back(heard.at(moment, [](std::uint64_t clock) { return clock; }));
    return in_band;
}
