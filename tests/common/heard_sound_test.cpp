// The sound as heard: the PSG staircase band-limited below 3.4 kHz, and the
// comparison of a heard signal with its source. Signals are built here in the
// engine's pace (3579545 T-states a second, 509 per sample).
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "heard_comparison.h"
#include "heard_sound.h"
#include "level_table.h"

namespace {

constexpr double clock_hz = 3579545;
constexpr double period = 509;
constexpr HeardBand band{clock_hz, period / 8, 3400};
constexpr double pi = 3.14159265358979323846;

// A sine of the given frequency and amplitude around 32768, held one sample
// period at a time as the staircase does, and sampled as the source.
struct HeldSine {
    std::vector<double> held;          // level of each period
    std::vector<std::int16_t> source;  // the same, signed
};
HeldSine held_sine(std::size_t n, double hz, double amplitude)
{
    HeldSine sine;
    for (std::size_t i = 0; i < n; ++i) {
        const double value = amplitude * std::sin(2 * pi * hz * static_cast<double>(i) * period / clock_hz);
        sine.source.push_back(static_cast<std::int16_t>(std::lround(value)));
        sine.held.push_back(32768 + value);
    }
    return sine;
}

// The staircase of the held levels, heard in the middle of each period.
std::vector<double> heard_mid_periods(const std::vector<double>& held, double initial = 32768)
{
    HeardStaircase heard(band, initial);
    std::vector<double> out;
    std::size_t given = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const double moment = (static_cast<double>(i) + 0.5) * period;
        for (; given < held.size() && static_cast<double>(given) * period < moment + heard.reach(); ++given)
            heard.step(static_cast<std::uint64_t>(static_cast<double>(given) * period), held[given]);
        out.push_back(heard.at(moment));
    }
    return out;
}

TEST(HeardSound, AConstantLevelIsHeardAsItIs)
{
    const std::vector<double> heard = heard_mid_periods(std::vector<double>(2000, 40000.0), 40000.0);
    for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_NEAR(heard[i], 40000.0, 4.0) << "sample " << i;
}

TEST(HeardSound, KeepsTheBandAndTakesOutWhatIsAbove)
{
    // A slow sine passes nearly whole (a held sine droops a little).
    const HeldSine slow = held_sine(4000, 300, 10000);
    const std::vector<double> heard = heard_mid_periods(slow.held);
    double peak = 0;
    for (std::size_t i = 1000; i < 3000; ++i) peak = std::max(peak, std::fabs(heard[i] - 32768));
    EXPECT_NEAR(peak, 10000, 150);

    // Levels that alternate every sample period sit at the stream's Nyquist
    // frequency, above the band: almost nothing of them is heard.
    std::vector<double> alternating(4000);
    for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? 42768 : 22768;
    const std::vector<double> quiet = heard_mid_periods(alternating);
    for (std::size_t i = 1000; i < 3000; ++i) ASSERT_NEAR(quiet[i], 32768, 60) << "sample " << i;
}

TEST(HeardSound, AShortPulseCountsByItsArea)
{
    // 45 T-states at a level 10000 higher weigh as 450000 T-state levels,
    // wherever in the period they fall: what the period average misses is
    // their place, not their weight.
    const auto at_pulse = [](std::uint64_t from) {
        HeardStaircase heard(band, 0);
        heard.step(50 * 509 + from, 10000);
        heard.step(50 * 509 + from + 45, 0);
        double total = 0;
        for (int k = 0; k < 200; ++k) total += heard.at(k * period) * period;
        return total;
    };
    EXPECT_NEAR(at_pulse(0), 450000, 2000);
    EXPECT_NEAR(at_pulse(400), 450000, 2000);
}

TEST(HeardSound, PsgLogRendersTheSameWholeOrInPieces)
{
    std::vector<PsgWrite> log;
    for (std::uint64_t i = 0; i < 3000; ++i) {
        const auto volume = static_cast<std::uint8_t>(8 + 7 * std::sin(static_cast<double>(i) * 0.05));
        log.push_back({100000 + i * 509, 8, volume});
        log.push_back({100000 + i * 509 + 45, 9, static_cast<std::uint8_t>(15 - volume)});
        log.push_back({100000 + i * 509 + 45, 7, 0xBF});  // not a volume: no sound of its own
    }
    const std::uint64_t end = 100000 + 3000 * 509;
    for (const double rate : {7032.5, 44100.0, 48000.0}) {
        const std::vector<std::int16_t> whole = render_psg_log(log, 0, end, rate, band);
        EXPECT_EQ(whole.size(), static_cast<std::size_t>(std::ceil(static_cast<double>(end) * rate / clock_hz)));
        PsgLogRenderer renderer(0, rate, band);
        std::vector<std::int16_t> pieces;
        for (std::size_t from = 0; from < log.size(); from += 700)
            renderer.feed(std::span(log).subspan(from, std::min<std::size_t>(700, log.size() - from)), pieces);
        renderer.finish(end, pieces);
        EXPECT_EQ(pieces, whole) << rate << " Hz";
        // Silence before the first write, all volumes 0.
        EXPECT_NEAR(whole[0], -32768, 2);
    }
    EXPECT_DOUBLE_EQ(psg_volume_level(15, 15, 15), 65535.0);
    EXPECT_DOUBLE_EQ(psg_volume_level(1, 0, 16 + 2), level_table[1] + level_table[2]);
}

// A stretch without writes (a clip's end, a pause) holds the last level:
// the samples across it are those of a steady level, whether the stretch is
// told as it passes or only by the next write.
TEST(HeardSound, AStretchWithoutWritesHoldsTheLevel)
{
    std::vector<PsgWrite> before;
    for (std::uint64_t i = 0; i < 200; ++i)
        for (const int reg : {8, 9, 10})
            before.push_back({10000 + i * 509 + static_cast<std::uint64_t>(reg - 8) * 45, static_cast<std::uint8_t>(reg), 10});
    const std::vector<PsgWrite> after{{700000, 8, 10}, {700045, 9, 10}, {700090, 10, 10}};
    const double steady = psg_volume_level(10, 10, 10) - 32768.0;
    for (const bool told : {true, false}) {
        PsgLogRenderer renderer(0, 44100.0, band);
        std::vector<std::int16_t> out;
        renderer.feed(before, out);
        if (told)
            for (std::uint64_t clock = 120000; clock < 700000; clock += 59736) renderer.hold_to(clock, out);
        renderer.feed(after, out);
        renderer.finish(800000, out);
        // From a little after the first writes on.
        for (auto n = static_cast<std::size_t>(44100.0 * 100000 / 3579545); n < out.size(); ++n)
            ASSERT_NEAR(out[n], steady, 2.0) << "sample " << n << (told ? ", told" : "");
    }
}

TEST(HeardComparison, FindsLagAndGainAndTellsTheNoise)
{
    const HeldSine sine = held_sine(6000, 900, 8000);
    // The held sine lags its source by half a period; halved and offset it
    // is still the same sound.
    std::vector<double> heard = heard_mid_periods(sine.held);
    for (double& level : heard) level = 1000 + 0.5 * level;
    const HeardComparison clean = compare_heard(sine.source, heard, band, period);
    EXPECT_GT(clean.snr_db, 40.0);
    EXPECT_NEAR(clean.gain, 0.5 * std::sin(pi * 900 * period / clock_hz) / (pi * 900 * period / clock_hz), 0.005);
    EXPECT_NEAR(clean.lag, 0.0, 0.02);  // heard at mid-period: the hold's half period is already allowed for

    // Noise 20 dB under the signal's power in band is found as such.
    std::uint64_t seed = 5;
    std::vector<double> noisy = heard;
    std::vector<double> noise_levels(heard.size());
    for (double& value : noise_levels) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        value = (static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5) * 2;
    }
    // Band-limit the noise like the rest, scaled to the wanted power.
    std::vector<double> noise = heard_mid_periods(noise_levels, 0);
    double noise_power = 0;
    for (double v : noise) noise_power += v * v;
    const double signal_power = 0.5 * std::pow(0.5 * 8000 * clean.gain / 0.5, 2) * static_cast<double>(noise.size());
    const double scale = std::sqrt(signal_power / 100 / noise_power);
    for (std::size_t i = 0; i < noisy.size(); ++i) noisy[i] += scale * noise[i];
    EXPECT_NEAR(compare_heard(sine.source, noisy, band, period).snr_db, 20.0, 1.0);

    // Left-out samples are not counted; nothing heard is 0 dB.
    noisy[3000] = NAN;
    EXPECT_EQ(compare_heard(sine.source, noisy, band, period).compared,
              compare_heard(sine.source, heard, band, period).compared - 1);
    EXPECT_EQ(compare_heard(sine.source, std::vector<double>(6000, 5.0), band, period).snr_db, 0.0);
    EXPECT_EQ(compare_heard({}, {}, band, period).compared, 0u);
}

}  // namespace
