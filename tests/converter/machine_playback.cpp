#include "machine_playback.h"

#include "psg_wav.h"

namespace {
constexpr std::size_t samples_per_frame = 234;  // two ticks at 7033 Hz, a little over
}

MachinePlayback play_on_test_machine(std::span<const std::uint8_t> stream, const VolumeTable& table)
{
    Clip clip;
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
    return played;
}
