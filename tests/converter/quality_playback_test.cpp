// The quality search's preview against the test machine: a cartridge plays
// the stream through the table while it draws, and its PSG log heard in band
// (machine_playback.h) is what the preview says, far closer than the plain
// level sums of the triples would be.
#include <cmath>
#include <gtest/gtest.h>

#include "mode_comparison.h"
#include "heard_band.h"
#include "heard_sound.h"
#include "machine_playback.h"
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

class QualityPlayback : public testing::TestWithParam<EngineVariant> {};

TEST_P(QualityPlayback, PreviewAgreesWithWhatTheTestMachinePlays)
{
    constexpr std::size_t n = 3000;
    const VolumeWriteDelays delays = write_delays(GetParam());
    SilentProgress progress;
    QualityConversion out;
    ASSERT_TRUE(convert_for_quality(test_signals::music_like(n, 7033.0), progress, out, delays));

    const MachinePlayback played = play_on_test_machine(out.stream, out.table, GetParam());
    const std::vector<Sample>& samples = played.samples;
    ASSERT_GT(samples.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const VolumeTriple triple = out.table[out.stream[i]];
        ASSERT_EQ(samples[i].a << 8 | samples[i].b << 4 | samples[i].c, triple) << "sample " << i;
    }
    // B and C follow A as the converter's model has it, every time.
    const std::vector<PsgWrite>& log = played.log;
    for (std::size_t k = 0; k + 2 < log.size(); ++k) {
        if (log[k].reg != 8 || log[k].clock < samples[0].clock) continue;
        ASSERT_EQ(log[k + 1].clock - log[k].clock, static_cast<std::uint64_t>(delays.b));
        ASSERT_EQ(log[k + 2].clock - log[k].clock, static_cast<std::uint64_t>(delays.c));
    }

    // In band: the preview against the machine's own log rendered as heard,
    // and, to show that the write timing is what brings them together, the
    // triples' level sums held from each channel A write.
    HeardStaircase sums(engine_heard_band, 0);
    std::vector<double> preview, played_levels, level_sums;
    std::size_t given = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double moment = static_cast<double>(samples[i].clock) + sample_period_tstates / 2.0;
        for (; given < samples.size() && static_cast<double>(samples[given].clock) < moment + sums.reach(); ++given)
            sums.step(samples[given].clock, psg_volume_level(samples[given].a, samples[given].b, samples[given].c));
        const double sum = sums.at(moment) - 32768.0;
        if (std::isnan(played.in_band[i])) continue;
        preview.push_back(out.preview[i]);
        played_levels.push_back(played.in_band[i] - 32768.0);
        level_sums.push_back(sum);
    }
    ASSERT_GT(played_levels.size(), n * 9 / 10);
    const double with_timing = agreement_db(played_levels, preview);
    const double without_timing = agreement_db(played_levels, level_sums);
    EXPECT_GE(with_timing, 35.0);
    EXPECT_GE(with_timing, without_timing + 10.0) << "with timing " << with_timing << " dB, without "
                                                  << without_timing << " dB";
}

INSTANTIATE_TEST_SUITE_P(Engines, QualityPlayback, testing::Values(EngineVariant::standard, EngineVariant::make),
                         [](const testing::TestParamInfo<EngineVariant>& param) {
                             return param.param == EngineVariant::make ? "make" : "standard";
                         });

}  // namespace
