#include "quality_target.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine_timing.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr std::size_t half = 10;
constexpr std::size_t tap_count = 2 * half + 1;
constexpr double band_edge_hz = 3400.0;
// The levels the signal's peaks may reach: the triples' level sums lie
// densest at the bottom of the range and thin out above this.
constexpr double lowest = 600.0;
constexpr double highest = 46000.0;
// The fade in from silence, in samples (about 40 ms).
constexpr double fade_samples = 280.0;

// Holding a sample for its period passes frequency f (in cycles per
// sample) times sinc(f); the filter passes 1/sinc(f) up to the band edge,
// and holds that gain above it.
std::array<double, tap_count> design_emphasis()
{
    const double edge = band_edge_hz / engine_samples_per_second;
    const auto wanted = [edge](double f) {
        const double x = pi * std::min(f, edge);
        return x == 0 ? 1.0 : x / std::sin(x);
    };
    constexpr int grid = 512;
    std::array<double, tap_count> taps{};
    for (std::size_t k = 0; k < tap_count; ++k) {
        const double d = static_cast<double>(k) - static_cast<double>(half);
        double sum = 0;
        for (int g = 0; g <= grid; ++g) {
            const double f = 0.5 * g / grid;
            const double weight = g == 0 || g == grid ? 0.5 : 1.0;
            sum += weight * wanted(f) * std::cos(2 * pi * f * d);
        }
        const double window = 0.5 + 0.5 * std::cos(pi * d / (static_cast<double>(half) + 1));
        taps[k] = sum / grid * window;
    }
    // Exactly 1 at DC.
    double total = 0;
    for (double t : taps) total += t;
    for (double& t : taps) t /= total;
    return taps;
}

const std::array<double, tap_count> emphasis = design_emphasis();

double emphasised(std::span<const std::int16_t> samples, double mean, std::size_t i)
{
    double sum = 0;
    const std::size_t n = samples.size();
    for (std::size_t k = 0; k < tap_count; ++k) {
        // Past the ends the signal is taken to stay at its mean.
        const std::size_t j = i + k;
        if (j < half || j - half >= n) continue;
        sum += emphasis[k] * (samples[j - half] - mean);
    }
    return sum;
}

}  // namespace

std::span<const double> emphasis_taps() { return emphasis; }

TargetShape target_shape(std::span<const std::int16_t> samples)
{
    TargetShape shape;
    shape.centre = 0.5 * (lowest + highest);
    if (samples.empty()) return shape;
    double total = 0;
    for (std::int16_t s : samples) total += s;
    shape.mean = total / static_cast<double>(samples.size());
    double peak = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) peak = std::max(peak, std::fabs(emphasised(samples, shape.mean, i)));
    // A flat input keeps the gain of a full-scale one.
    shape.gain = 0.5 * (highest - lowest) / (peak >= 1.0 ? peak : 32768.0);
    return shape;
}

QualityTarget::QualityTarget(std::span<const std::int16_t> samples, const TargetShape& shape, bool fade_in)
    : samples_(samples), shape_(shape), fade_in_(fade_in)
{
}

double QualityTarget::operator()(std::size_t i) const
{
    const double signal = shape_.gain * emphasised(samples_, shape_.mean, i);
    if (!fade_in_ || static_cast<double>(i) >= fade_samples) return shape_.centre + signal;
    // The level the signal plays around rises smoothly from 0; the signal
    // itself is there from the start, as far as the levels reach.
    const double rise = 0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / fade_samples);
    return std::max(shape_.centre * rise + signal, 0.0);
}

std::vector<double> QualityTarget::all() const
{
    std::vector<double> targets(size());
    for (std::size_t i = 0; i < targets.size(); ++i) targets[i] = (*this)(i);
    return targets;
}
