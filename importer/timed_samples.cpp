#include "timed_samples.h"

#include <cmath>
#include <numbers>

namespace {

// Half the kernel's width, in source samples: at four times the output rate
// this spans about six of the output's periods each way.
constexpr int half_width = 24;

// Blackman window over [-1, 1].
double window(double x)
{
    const double a = std::numbers::pi * (x + 1.0);
    return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
}

}  // namespace

std::vector<float> samples_at_times(std::span<const float> source, double source_rate, std::span<const double> times,
                                    double cutoff_hz)
{
    const double cutoff = cutoff_hz / source_rate;  // cycles per source sample
    const auto length = static_cast<long>(source.size());
    std::vector<float> out(times.size(), 0.0f);
    for (std::size_t n = 0; n < times.size(); ++n) {
        const double at = times[n] * source_rate;
        const auto centre = static_cast<long>(std::floor(at));
        double sum = 0.0;
        double weights = 0.0;
        for (long k = centre - half_width + 1; k <= centre + half_width; ++k) {
            const double x = at - static_cast<double>(k);
            const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(2.0 * std::numbers::pi * cutoff * x) /
                                                                  (std::numbers::pi * x * 2.0 * cutoff);
            const double w = sinc * window(x / half_width);
            weights += w;
            if (k >= 0 && k < length) sum += w * source[static_cast<std::size_t>(k)];
        }
        // Normalised to unit gain at DC, so that the kernel's truncation
        // leaves no ripple in a steady level.
        out[n] = weights != 0.0 ? static_cast<float>(sum / weights) : 0.0f;
    }
    return out;
}
