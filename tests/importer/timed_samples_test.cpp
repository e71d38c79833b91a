// The sound taken at uneven moments: what lies in band comes through at its
// moment, what lies above the cut-off does not.
#include "timed_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double rate = 28132.0;

std::vector<float> tone(double hertz, double seconds)
{
    std::vector<float> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t n = 0; n < s.size(); ++n)
        s[n] = static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(n) / rate));
    return s;
}

// Moments about 1/7033 s apart, each up to a tenth of that early or late.
std::vector<double> uneven_times(std::size_t count)
{
    std::vector<double> t(count);
    for (std::size_t n = 0; n < count; ++n)
        t[n] = 0.1 + (static_cast<double>(n) + 0.1 * std::sin(static_cast<double>(n) * 0.7)) / 7033.0;
    return t;
}

TEST(TimedSamples, InBandSoundComesThroughAtItsMomentAndAboveItDoesNot)
{
    const std::vector<double> times = uneven_times(3000);
    const struct {
        double hertz;
        double gain;  // of the tone through the kernel
        double tolerance;
    } cases[] = {{440.0, 1.0, 0.01}, {2800.0, 1.0, 0.02}, {5000.0, 0.0, 0.01}, {9000.0, 0.0, 0.01}};
    for (const auto& c : cases) {
        const std::vector<float> heard = samples_at_times(tone(c.hertz, 1.0), rate, times, 3400.0);
        double worst = 0.0;
        for (std::size_t n = 0; n < times.size(); ++n)
            worst = std::max(worst, std::fabs(heard[n] - c.gain * std::sin(2.0 * std::numbers::pi * c.hertz * times[n])));
        EXPECT_LT(worst, c.tolerance) << c.hertz << " Hz";
    }
}

TEST(TimedSamples, OutsideTheSourceIsSilence)
{
    const std::vector<float> heard = samples_at_times(std::vector<float>(2000, 0.5f), rate, std::vector<double>{-1.0, 0.03, 10.0}, 3400.0);
    EXPECT_FLOAT_EQ(heard[0], 0.0f);
    EXPECT_NEAR(heard[1], 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(heard[2], 0.0f);
}

// Evenly sent samples are heard at their sends; one held longer is heard
// around its hold's middle, and only that one moves.
TEST(TimedSamples, EachSampleIsHeardInTheMiddleOfItsHold)
{
    const struct {
        std::vector<double> sends;
        std::vector<double> heard;
    } cases[] = {
        {{0.0, 1.0, 2.0, 3.0}, {0.0, 1.0, 2.0, 3.0}},
        {{0.0, 1.0, 2.9, 3.9}, {0.0, 1.45, 2.9, 3.9}},
        {{5.0}, {5.0}},
    };
    for (const auto& c : cases) {
        const std::vector<double> heard = heard_moments(c.sends, 1.0);
        ASSERT_EQ(heard.size(), c.heard.size());
        for (std::size_t n = 0; n < heard.size(); ++n) EXPECT_DOUBLE_EQ(heard[n], c.heard[n]) << n;
    }
}

}  // namespace
