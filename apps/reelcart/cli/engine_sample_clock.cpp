#include "engine_sample_clock.h"

#include <algorithm>

#include "make_engine_16k.h"
#include "machine.h"

namespace {

// make's RAM map, the same for its three cartridge types.
constexpr std::uint16_t playback_start = make_engine_16k::symbols::playback_start;
constexpr std::uint16_t tick_hook = make_engine_16k::symbols::tick_hook;
constexpr std::uint8_t channel_a_volume = psg_register::volume_a;

}  // namespace

SampleClock engine_sample_clock(const std::vector<std::uint8_t>& rom, RomType type, std::size_t count)
{
    SampleClock clock;
    MachineConfig config;
    config.rom_type = type;
    config.cartridge = rom;
    Machine machine(config);
    const std::uint64_t frame = frame_tstates_60hz;
    machine.watch_pc(playback_start);
    if (!machine.run_until_pc(playback_start, 5 * msx_clock_hz)) {
        clock.problem = "the engine did not start on the test machine";
        return clock;
    }
    // Tick 1 is the first interrupt counted after PlaybackStart zeroes the
    // ticks; the frame that raised it begins the clip's second tick.
    machine.unwatch_all();
    machine.psg().clear_log();
    if (!machine.run_until_pc(tick_hook, 2 * frame)) {
        clock.problem = "the engine took no tick on the test machine";
        return clock;
    }
    const double tick_one = static_cast<double>(machine.clock() / frame * frame);
    const auto seconds_at = [&](std::uint64_t t) {
        return (1.0 + (static_cast<double>(t) - tick_one) / static_cast<double>(frame)) / 60.0;
    };

    // The clip's end stops the sound: a run of ticks without a sample.
    std::uint64_t quiet_frames = 0;
    clock.seconds.reserve(count);
    while (clock.seconds.size() < count && quiet_frames < 4) {
        machine.run_for(frame);
        const std::size_t before = clock.seconds.size();
        for (const PsgWrite& write : machine.psg().log())
            if (write.reg == channel_a_volume && clock.seconds.size() < count)
                clock.seconds.push_back(seconds_at(write.clock));
        machine.psg().clear_log();
        quiet_frames = clock.seconds.size() == before ? quiet_frames + 1 : 0;
    }
    if (clock.seconds.size() < 2) {
        clock.problem = "the engine played no sound on the test machine";
        return clock;
    }
    // Past the clip's end, at the pace of its last second.
    const std::size_t n = clock.seconds.size();
    const std::size_t back = std::min<std::size_t>(n - 1, static_cast<std::size_t>(engine_sample_rate));
    const double step = (clock.seconds[n - 1] - clock.seconds[n - 1 - back]) / static_cast<double>(back);
    while (clock.seconds.size() < count) clock.seconds.push_back(clock.seconds.back() + step);
    return clock;
}
