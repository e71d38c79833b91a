#include "timed_samples.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Half the kernel's width, in source samples: at four times the output rate
// this spans 24 of the output's periods each way, for a band edge some
// 800 Hz wide around the cut-off.
constexpr int half_width = 96;
// The kernel is tabulated at this many steps per source sample.
constexpr int steps = 256;

// Blackman window over [-1, 1].
double window(double x)
{
    const double a = std::numbers::pi * (x + 1.0);
    return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
}

// The windowed sinc at x = k / steps source samples from its centre, for
// k = 0 .. half_width × steps (it is even).
std::vector<float> kernel_table(double cutoff)
{
    std::vector<float> table(static_cast<std::size_t>(half_width * steps + 2), 0.0f);
    for (int k = 0; k <= half_width * steps; ++k) {
        const double x = static_cast<double>(k) / steps;
        const double sinc = k == 0 ? 1.0 : std::sin(2.0 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x * 2.0 * cutoff);
        table[static_cast<std::size_t>(k)] = static_cast<float>(sinc * window(x / half_width));
    }
    return table;
}

}  // namespace

std::vector<float> samples_at_times(std::span<const float> source, double source_rate, std::span<const double> times,
                                    double cutoff_hz)
{
    const std::vector<float> kernel = kernel_table(cutoff_hz / source_rate);
    const auto at_distance = [&](double x) {
        const double step = std::fabs(x) * steps;
        const auto k = static_cast<std::size_t>(step);
        const double f = step - static_cast<double>(k);
        return static_cast<double>(kernel[k]) * (1.0 - f) + static_cast<double>(kernel[k + 1]) * f;
    };
    const auto length = static_cast<long>(source.size());
    std::vector<float> out(times.size(), 0.0f);
    for (std::size_t n = 0; n < times.size(); ++n) {
        const double at = times[n] * source_rate;
        const auto centre = static_cast<long>(std::floor(at));
        double sum = 0.0;
        double weights = 0.0;
        for (long k = centre - half_width + 1; k <= centre + half_width; ++k) {
            const double w = at_distance(at - static_cast<double>(k));
            weights += w;
            if (k >= 0 && k < length) sum += w * source[static_cast<std::size_t>(k)];
        }
        // Normalised to unit gain at DC, so that the kernel's truncation
        // leaves no ripple in a steady level.
        out[n] = weights != 0.0 ? static_cast<float>(sum / weights) : 0.0f;
    }
    return out;
}

std::vector<double> heard_moments(std::span<const double> sends, double even_period)
{
    std::vector<double> moments(sends.begin(), sends.end());
    for (std::size_t n = 0; n + 1 < sends.size(); ++n) moments[n] = (sends[n] + sends[n + 1] - even_period) / 2.0;
    return moments;
}
