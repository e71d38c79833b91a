// The quality search on short generated signals: what it hands back is well
// formed, sounds far better than the exact search's result when both are
// played with the engine's write timing, and never varies.
#include <gtest/gtest.h>
#include <string>

#include "mode_comparison.h"
#include "period_levels.h"
#include "quality_search.h"
#include "test_signals.h"
#include "volume_write_timing.h"

namespace {

constexpr double engine_rate = 7033.0;

struct Proceed : ProgressSink {
    long cancel_at = -1;
    long ticks = 0;
    double last_percent = 0;
    void open_progress() override {}
    ProgressAnswer progress_tick(double percent) override
    {
        EXPECT_GE(percent, last_percent);
        last_percent = percent;
        return ++ticks == cancel_at ? ProgressAnswer::cancel : ProgressAnswer::proceed;
    }
    void close_progress() override {}
};

QualityConversion quality(const std::vector<std::int16_t>& samples)
{
    Proceed progress;
    QualityConversion out;
    EXPECT_TRUE(convert_for_quality(samples, progress, out));
    return out;
}

TEST(QualitySearch, WriteTimingComesFromTheEngine)
{
    // OutputSample writes A, B and C 45 T-states apart.
    EXPECT_EQ(volume_b_delay, 45);
    EXPECT_EQ(volume_c_delay, 90);
    // Levels: a triple held for a whole period sounds as its level sum.
    const PeriodLevels levels = period_levels();
    EXPECT_DOUBLE_EQ(levels.steady[0xFFF] + levels.carry[0xFFF], 65535.0);
    EXPECT_DOUBLE_EQ(levels.carry[0xF00], 0.0);  // A changes at the period's start
    EXPECT_DOUBLE_EQ(levels.carry[0x00F], 21845.0 * 90 / 509);
}

struct SignalCase {
    const char* name;
    std::vector<std::int16_t> (*make)(std::size_t);
};

class QualityOnSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QualityOnSignals, BeatsTheExactSearchByAClearMargin)
{
    const std::vector<std::int16_t> input = GetParam().make(static_cast<std::size_t>(engine_rate));
    const QualityConversion out = quality(input);
    std::vector<std::uint8_t> stream;
    VolumeTable table{};
    exact_search(input, stream, table);
    const double exact = snr_db(input, period_average_heard(stream, table));
    const double ours = snr_db(input, period_average_heard(out.stream, out.table));
    EXPECT_GE(ours, exact + 12.0) << "exact " << exact << " dB, quality " << ours << " dB";
}

TEST_P(QualityOnSignals, IsWellFormedAndTheSameEveryTime)
{
    const std::vector<std::int16_t> input = GetParam().make(5000);
    const QualityConversion first = quality(input);
    ASSERT_EQ(first.stream.size(), input.size());
    for (VolumeTriple triple : first.table) EXPECT_LE(triple, 0xFFF);
    // The preview is the stream played through the table, from silence.
    EXPECT_EQ(first.preview, heard_preview(first.stream, first.table));

    const QualityConversion second = quality(input);
    EXPECT_EQ(second.stream, first.stream);
    EXPECT_EQ(second.table, first.table);
    EXPECT_EQ(second.preview, first.preview);
}

std::vector<std::int16_t> music(std::size_t n) { return test_signals::music_like(n, engine_rate); }
std::vector<std::int16_t> speech(std::size_t n) { return test_signals::speech_like(n, engine_rate); }
std::vector<std::int16_t> drums(std::size_t n) { return test_signals::drum_like(n, engine_rate); }
std::vector<std::int16_t> chirp(std::size_t n) { return test_signals::sine_sweep(n, engine_rate); }

INSTANTIATE_TEST_SUITE_P(Signals, QualityOnSignals,
                         ::testing::Values(SignalCase{"music", music}, SignalCase{"speech", speech},
                                           SignalCase{"drums", drums}, SignalCase{"chirp", chirp}),
                         [](const auto& signal) { return std::string(signal.param.name); });

TEST(QualitySearch, HoldsTheEndsOfTheRange)
{
    // Silence and full scale either way: the table reaches them.
    for (const std::int16_t level : {std::int16_t{0}, std::int16_t{32767}, std::int16_t{-32768}}) {
        const QualityConversion out = quality(test_signals::constant(2000, level));
        for (std::size_t i = 100; i < out.preview.size(); ++i) {
            ASSERT_NEAR(out.preview[i], level, 200) << "sample " << i << " of a constant " << level;
        }
    }
}

TEST(QualitySearch, NoSamplesGiveAnEmptyStream)
{
    const QualityConversion out = quality({});
    EXPECT_TRUE(out.stream.empty());
    EXPECT_TRUE(out.preview.empty());
}

TEST(QualitySearch, CancelStopsTheSearch)
{
    Proceed progress;
    progress.cancel_at = 2;
    QualityConversion out;
    EXPECT_FALSE(convert_for_quality(test_signals::music_like(20000, engine_rate), progress, out));
    EXPECT_EQ(progress.ticks, 2);
}

}  // namespace
