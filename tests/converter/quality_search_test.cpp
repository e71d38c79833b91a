// The quality search on short generated signals: what it hands back is well
// formed, sounds far better in band than the exact search's result when both
// are played with the engine's write timing, and never varies.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <gtest/gtest.h>
#include <string>

#include "engine_timing.h"
#include "heard_levels.h"
#include "mode_comparison.h"
#include "period_levels.h"
#include "quality_search.h"
#include "quality_target.h"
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
    // OutputSample writes A, B and C 45 T-states apart; make's engine, whose
    // volumes wait in registers, 31.
    EXPECT_EQ(standard_write_delays.b, 45);
    EXPECT_EQ(standard_write_delays.c, 90);
    EXPECT_EQ(make_write_delays.b, 31);
    EXPECT_EQ(make_write_delays.c, 62);
    // Levels: a triple held for a whole period sounds as its level sum.
    for (const VolumeWriteDelays delays : {standard_write_delays, make_write_delays}) {
        const PeriodLevels levels = period_levels(delays);
        EXPECT_DOUBLE_EQ(levels.steady[0xFFF] + levels.carry[0xFFF], 65535.0);
        EXPECT_DOUBLE_EQ(levels.carry[0xF00], 0.0);  // A changes at the period's start
        EXPECT_DOUBLE_EQ(levels.carry[0x00F], 21845.0 * delays.c / 509);
    }
    // Sooner writes leave smaller mixed states: a jump in B and C costs less.
    const auto jump_cost = [](const PeriodLevels& levels) {
        const double jump = levels.carry[0x0FF] - levels.carry[0x000];
        return levels.jump_weight * jump * jump;
    };
    EXPECT_LT(jump_cost(period_levels(make_write_delays)), 0.6 * jump_cost(period_levels(standard_write_delays)));
}

TEST(QualitySearch, EmphasisUndoesTheHoldsDroopInBand)
{
    // Holding each sample for its period passes f (cycles per sample) times
    // sinc(f); the target's emphasis makes up for it across the band heard.
    const std::span<const double> taps = emphasis_taps();
    const double middle = static_cast<double>(taps.size() / 2);
    for (const double hz : {0.0, 500.0, 1500.0, 2500.0, 3300.0}) {
        const double f = hz / engine_samples_per_second;
        double response = 0;
        for (std::size_t k = 0; k < taps.size(); ++k)
            response += taps[k] * std::cos(2 * 3.14159265358979 * f * (static_cast<double>(k) - middle));
        const double hold = f == 0 ? 1.0 : std::sin(3.14159265358979 * f) / (3.14159265358979 * f);
        EXPECT_NEAR(20 * std::log10(response * hold), 0.0, 0.3) << hz << " Hz";
    }
}

struct SignalCase {
    const char* name;
    std::vector<std::int16_t> (*make)(std::size_t);
    double margin_db;  // in band, over the exact search
    double least_db;   // in band
};

class QualityOnSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QualityOnSignals, BeatsTheExactSearchInBandByAClearMargin)
{
    // As heard: every write at its time, band-limited, against the input.
    const std::vector<std::int16_t> input = GetParam().make(2 * static_cast<std::size_t>(engine_rate));
    const QualityConversion out = quality(input);
    std::vector<std::uint8_t> stream;
    VolumeTable table{};
    exact_search(input, stream, table);
    const double exact = in_band(input, stream, table).snr_db;
    const double ours = in_band(input, out.stream, out.table).snr_db;
    EXPECT_GE(ours, exact + GetParam().margin_db) << "exact " << exact << " dB, quality " << ours << " dB";
    EXPECT_GE(ours, GetParam().least_db) << "exact " << exact << " dB, quality " << ours << " dB";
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

// The chirp's treble makes for large jumps between triples, whose mixed
// states the last pass's second look makes up for (mixed_state_feedback.h):
// 31.1 dB in band, 11.9 over the exact search; 28.8 and 9.6 without it.
INSTANTIATE_TEST_SUITE_P(Signals, QualityOnSignals,
                         ::testing::Values(SignalCase{"music", music, 10, 30}, SignalCase{"speech", speech, 8, 27},
                                           SignalCase{"drums", drums, 8, 25}, SignalCase{"chirp", chirp, 11, 30}),
                         [](const auto& signal) { return std::string(signal.param.name); });

// Input a listener would call odd: each converts, and what is heard stays
// sound. A constant is no sound at all: it is heard as one steady level
// (its offset is not worth the levels it would take).
TEST(QualitySearch, OddInputConverts)
{
    struct Case {
        const char* name;
        std::vector<std::int16_t> input;
        double least_db;  // in band; 0: not measured (nothing to hear)
    };
    std::vector<std::int16_t> square_low(7033), square_high(7033);
    for (std::size_t i = 0; i < 7033; ++i) {
        square_low[i] = (i / 40) % 2 ? std::int16_t{32767} : std::int16_t{-32768};
        square_high[i] = (i / 3) % 2 ? std::int16_t{32767} : std::int16_t{-32768};
    }
    const std::vector<Case> cases{
        {"one sample", {1000}, 0},
        {"three samples", {-32768, 32767, 0}, 0},
        {"silence", test_signals::constant(6000, 0), 0},
        {"full scale up", test_signals::constant(6000, 32767), 0},
        {"full scale down", test_signals::constant(6000, -32768), 0},
        {"square, 88 Hz, full scale", square_low, 20},
        {"square, 1.2 kHz, full scale", square_high, 20},
    };
    for (const Case& c : cases) {
        const QualityConversion out = quality(c.input);
        ASSERT_EQ(out.stream.size(), c.input.size()) << c.name;
        ASSERT_EQ(out.preview.size(), c.input.size()) << c.name;
        EXPECT_GT(out.gain, 0) << c.name;
        if (c.least_db > 0) {
            EXPECT_GE(in_band(c.input, out.stream, out.table).snr_db, c.least_db) << c.name;
        } else if (c.input.size() > 4000) {
            // Between the rise from the engine's silent start and the fall
            // back at the end (a quarter of a second each, as nothing is
            // heard), one steady level.
            const auto [low, high] = std::minmax_element(out.preview.begin() + 2000, out.preview.end() - 2000);
            EXPECT_LE(*high - *low, 300) << c.name;
        }
    }
}

// Quiet input uses the whole table as loud input does, and says the gain.
TEST(QualitySearch, QuietInputSoundsAsWellAsLoud)
{
    const std::vector<std::int16_t> loud = test_signals::music_like(2 * 7033, engine_rate);
    int peak = 1;
    for (std::int16_t s : loud) peak = std::max(peak, std::abs(static_cast<int>(s)));
    std::vector<std::int16_t> quiet(loud.size());
    for (std::size_t i = 0; i < loud.size(); ++i)  // peak -40 dBFS
        quiet[i] = static_cast<std::int16_t>(std::lround(loud[i] * 327.67 / peak));
    const QualityConversion loud_out = quality(loud);
    const QualityConversion quiet_out = quality(quiet);
    const double loud_db = in_band(loud, loud_out.stream, loud_out.table).snr_db;
    const double quiet_db = in_band(quiet, quiet_out.stream, quiet_out.table).snr_db;
    EXPECT_GE(quiet_db, loud_db - 3.0) << "loud " << loud_db << " dB, quiet " << quiet_db << " dB";
    EXPECT_NEAR(quiet_out.gain / loud_out.gain, peak / 327.67, 0.05 * peak / 327.67);
}

// Recorded sound peaks rarely: fitting its very peaks into the levels would
// leave the rest of it low over the search's noise. Its rarest peaks clip
// instead, and what is heard stands higher above the noise for it.
TEST(QualitySearch, SoundThatPeaksRarelyIsNotTurnedDownForItsPeaks)
{
    const std::vector<std::int16_t> input = test_signals::peaking_rarely(2 * 7033);
    const QualityConversion out = quality(input);
    const double db = in_band(input, out.stream, out.table).snr_db;
    // Fitted to its very peaks, it is heard at 25.2 dB.
    EXPECT_GE(db, 26.5) << db << " dB, gain " << out.gain;
}

// The sound starts from the engine's silent PSG (every volume 0) and ends
// at level 0, from which a repeat (the PSG holding its last volumes through
// the pause) starts it again. Where the input is quiet at its ends, the
// level it plays around rises and falls slowly enough that no thump comes
// through the output's coupling to the loudspeaker (taken as a 20 Hz
// high-pass); the sound itself is heard from its first moment.
TEST(QualitySearch, QuietEndsRiseAndFallWithoutAThump)
{
    const std::size_t half_second = 7033 / 2;
    std::vector<std::int16_t> input(half_second, 0);  // silence, music, silence
    const std::vector<std::int16_t> music = test_signals::music_like(7033, engine_rate);
    input.insert(input.end(), music.begin(), music.end());
    input.insert(input.end(), half_second, 0);
    const QualityConversion out = quality(input);
    const std::vector<double> heard = heard_levels(out.stream, out.table);
    // Played twice with a repeat's pause between.
    std::vector<double> played = heard;
    played.insert(played.end(), half_second, heard.back());
    played.insert(played.end(), heard.begin(), heard.end());
    // A first-order 20 Hz high-pass, as a coupling capacitor is, looked at
    // outside the music and the 50 ms after it that the high-pass still
    // remembers it.
    const auto music_in_pass = [&](std::size_t i) { return i >= half_second && i < half_second + music.size() + 350; };
    const double a = 1.0 / (1.0 + 2.0 * std::numbers::pi * 20.0 / engine_rate);
    double previous_in = 0, previous_out = 0, thump = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        previous_out = a * (previous_out + played[i] - previous_in);
        previous_in = played[i];
        const bool music_playing = i < heard.size() ? music_in_pass(i)
                                                    : i >= heard.size() + half_second &&
                                                          music_in_pass(i - heard.size() - half_second);
        if (!music_playing) thump = std::max(thump, std::fabs(previous_out));
    }
    EXPECT_LE(thump, 0.03 * 65535) << "a thump of " << 20 * std::log10(thump / 65535) << " dB of the full range";
    // The music is heard from its first moment to its last (the stretches
    // comparisons leave out at the ends fall on the silence around it).
    const std::size_t from = half_second - start_left_out, to = half_second + music.size() + end_left_out;
    EXPECT_GE(in_band(std::span(input).subspan(from, to - from),
                      std::vector<double>(heard.begin() + static_cast<std::ptrdiff_t>(from),
                                          heard.begin() + static_cast<std::ptrdiff_t>(to)))
                  .snr_db,
              30.0);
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
