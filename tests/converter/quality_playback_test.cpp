// The quality search's preview against the test machine: a cartridge plays
// the stream through the table while it draws, and each sample period's level
// in the machine's PSG log, rendered at every T-state, is what the preview
// says, far closer than the plain level sums of the triples would be.
#include <cmath>
#include <gtest/gtest.h>

#include "engine_run.h"
#include "heard_comparison.h"
#include "level_table.h"
#include "psg_wav.h"
#include "quality_search.h"
#include "test_signals.h"
#include "volume_write_timing.h"

namespace {

double agreement_db(const std::vector<double>& played, const std::vector<double>& preview)
{
    double signal = 0, difference = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        signal += played[i] * played[i];
        difference += (played[i] - preview[i]) * (played[i] - preview[i]);
    }
    return 10.0 * std::log10(signal / difference);
}

TEST(QualityPlayback, PreviewAgreesWithWhatTheTestMachinePlays)
{
    constexpr std::size_t n = 3000;
    SilentProgress progress;
    QualityConversion out;
    ASSERT_TRUE(convert_for_quality(test_signals::music_like(n, 7033.0), progress, out));

    // Short frames, some with changed blocks, so that samples also go out
    // between blocks and the sound buffer is refilled in time.
    Clip clip;
    for (int f = 0; f < 30; ++f) clip.frames.push_back(ClipFrame{f % 3 == 0 ? std::vector<int>{0, 1, 40, 100} : std::vector<int>{}, 2});
    clip.sound = out.stream;
    MachineConfig config = machine_config(clip);
    write_volume_table_planes(out.table, config.cartridge.data() + 16);
    Machine machine(config);
    ASSERT_TRUE(run_to_playback(machine, clip.type));
    machine.run_for((n + 100) * 600);

    const std::vector<Sample> samples = played_samples(machine.psg());
    ASSERT_GT(samples.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const VolumeTriple triple = out.table[out.stream[i]];
        ASSERT_EQ(samples[i].a << 8 | samples[i].b << 4 | samples[i].c, triple) << "sample " << i;
    }
    // B and C follow A as the converter's model has it, every time.
    const std::vector<PsgWrite>& log = machine.psg().log();
    for (std::size_t k = 0; k + 2 < log.size(); ++k) {
        if (log[k].reg != 8 || log[k].clock < samples[0].clock) continue;
        ASSERT_EQ(log[k + 1].clock - log[k].clock, static_cast<std::uint64_t>(volume_b_delay));
        ASSERT_EQ(log[k + 2].clock - log[k].clock, static_cast<std::uint64_t>(volume_c_delay));
    }

    // The level the machine holds at every T-state, averaged over each period
    // from one channel A write to the next.
    const std::vector<std::int16_t> every_tstate =
        render_psg_volumes(log, samples[n].clock, static_cast<int>(msx_clock_hz));
    std::vector<double> played, preview, level_sums;
    for (std::size_t i = 0; i < n; ++i) {
        double total = 0;
        for (std::uint64_t t = samples[i].clock; t < samples[i + 1].clock; ++t) total += every_tstate[t];
        played.push_back(total / static_cast<double>(samples[i + 1].clock - samples[i].clock));
        preview.push_back(out.preview[i]);
        level_sums.push_back(level_table[samples[i].a] + level_table[samples[i].b] + level_table[samples[i].c] -
                             32768.0);
    }
    const double with_timing = agreement_db(played, preview);
    const double without_timing = agreement_db(played, level_sums);
    EXPECT_GE(with_timing, 40.0);
    EXPECT_GE(with_timing, without_timing + 10.0) << "with timing " << with_timing << " dB, without "
                                                   << without_timing << " dB";
}

}  // namespace
