#include "quality_target.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine_timing.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr std::size_t half = 10;
constexpr std::size_t tap_count = 2 * half + 1;
constexpr double band_edge_hz = 3400.0;
// The levels the signal's loud samples may reach: the triples' level sums
// lie densest at the bottom of the range and thin out towards the top,
// where the last few stand far apart (the staircase's mixed states fill in
// between them).
constexpr double lowest = 600.0;
constexpr double highest = 52000.0;
// The gain fits all but the loudest thousandth of the emphasised input
// into that range, and the range's ends clip those: recorded sound peaks
// rarely, and the rest stands the higher over the search's noise. It stays
// within twice the gain that fits the very peak, so that a short loud event
// in a quiet recording keeps its shape.
constexpr double unclipped_share = 0.999;
constexpr double most_over_peak = 2.0;
// The fades from and to level 0, in samples: at each end the slowest of
// these that clips the input there no more than the quickest does. A
// quarter of a second keeps the level's low thump, through the coupling
// between the MSX's output and a loudspeaker, some 30 dB down; sound that
// starts (or stops) at once takes the quickest (about 40 ms), so that it is
// heard. The stream ends at level 0 too, where a repeat starts it again.
constexpr std::array<double, 4> fade_lengths{1758.0, 1055.0, 528.0, 280.0};
constexpr auto longest_fade = static_cast<std::size_t>(fade_lengths.front());

// The fade's level at a share of its length, 0 to 1.
double rise(double share) { return 0.5 - 0.5 * std::cos(pi * share); }

// The fade for one end of the stream: signal holds the end's targets
// without their centre, nearest the end first.
double fade_for(const std::vector<double>& signal, double centre)
{
    const auto clipped = [&](double length) {
        double energy = 0;
        for (std::size_t i = 0; i < signal.size() && static_cast<double>(i) < length; ++i) {
            const double level = centre * rise(static_cast<double>(i) / length) + signal[i];
            if (level < 0) energy += level * level;
        }
        return energy;
    };
    const double least = clipped(fade_lengths.back());
    // (Clipping of a thousandth of the centre, such as a silent end's offset
    // from the input's mean, counts for nothing.)
    const double negligible = 1e-6 * centre * centre;
    for (double length : fade_lengths)
        if (clipped(length) <= least * 1.01 + negligible * length) return length;
    return fade_lengths.back();
}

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

// Samples read at a time; the window holds them and the emphasis's reach
// before them.
constexpr std::size_t piece = 8192;

}  // namespace

std::span<const double> emphasis_taps() { return emphasis; }

TargetShape target_shape(SampleSource& samples)
{
    TargetShape shape;
    shape.centre = 0.5 * (lowest + highest);
    const std::size_t n = samples.size();
    if (n == 0) return shape;
    samples.restart();
    std::vector<std::int16_t> buffer(piece);
    double total = 0;
    for (std::size_t got; (got = samples.read(buffer)) > 0;)
        for (std::size_t k = 0; k < got; ++k) total += buffer[k];
    shape.mean = total / static_cast<double>(n);
    // The emphasised input alone: no gain, no centre, no fade.
    QualityTarget emphasised(samples, {shape.mean, 1.0, 0.0}, false);
    // The magnitudes counted in bins of half a sample step: the share is
    // found without holding the input.
    constexpr double bins_per_unit = 2.0;
    std::vector<std::uint32_t> counts(std::size_t{1} << 18);
    double peak = 0;
    // The ends, for their fades: the first samples, and the last in a ring.
    std::vector<double> first(std::min(n, longest_fade)), last(first.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double value = emphasised(i);
        if (i < first.size()) first[i] = value;
        last[i % last.size()] = value;
        const double magnitude = std::fabs(value);
        peak = std::max(peak, magnitude);
        ++counts[std::min(static_cast<std::size_t>(magnitude * bins_per_unit), counts.size() - 1)];
    }
    const auto kept = static_cast<std::size_t>(std::ceil(unclipped_share * static_cast<double>(n)));
    std::size_t bin = 0;
    for (std::size_t below = 0; (below += counts[bin]) < kept;) ++bin;
    const double loud = std::max((static_cast<double>(bin) + 1.0) / bins_per_unit, peak / most_over_peak);
    // A flat input keeps the gain of a full-scale one.
    shape.gain = 0.5 * (highest - lowest) / (peak >= 1.0 ? std::min(loud, peak) : 32768.0);
    std::vector<double> to_end(last.size());  // the last samples, nearest the end first
    for (std::size_t k = 0; k < to_end.size(); ++k) to_end[k] = shape.gain * last[(n - 1 - k) % last.size()];
    for (double& value : first) value *= shape.gain;
    shape.fade_in = fade_for(first, shape.centre);
    shape.fade_out = fade_for(to_end, shape.centre);
    return shape;
}

QualityTarget::QualityTarget(SampleSource& samples, const TargetShape& shape, bool whole)
    : samples_(samples), size_(samples.size()), shape_(shape), whole_(whole), window_(piece + 2 * half)
{
    samples_.restart();
}

double QualityTarget::emphasised(std::size_t i)
{
    // The window reaches half past i (or the end): older samples make room.
    const std::size_t wanted_end = std::min(i + half + 1, size_);
    if (wanted_end > window_end_) {
        const std::size_t keep_from = std::max(window_start_, i > half ? i - half : 0);
        std::copy(window_.begin() + static_cast<std::ptrdiff_t>(keep_from - window_start_),
                  window_.begin() + static_cast<std::ptrdiff_t>(window_end_ - window_start_), window_.begin());
        window_start_ = keep_from;
        while (window_end_ < wanted_end) {
            const std::size_t held = window_end_ - window_start_;
            const std::size_t room = std::min(window_.size() - held, size_ - window_end_);
            const std::size_t got = samples_.read(std::span(window_).subspan(held, room));
            // A failed read is the caller's to tell; the samples it left out count as silence.
            if (got < room) std::fill(window_.begin() + static_cast<std::ptrdiff_t>(held + got),
                                      window_.begin() + static_cast<std::ptrdiff_t>(held + room), std::int16_t{0});
            window_end_ += room;
        }
    }
    double sum = 0;
    for (std::size_t k = 0; k < tap_count; ++k) {
        // Past the ends the signal is taken to stay at its mean.
        const std::size_t j = i + k;
        if (j < half || j - half >= size_) continue;
        sum += emphasis[k] * (window_[j - half - window_start_] - shape_.mean);
    }
    return sum;
}

double QualityTarget::operator()(std::size_t i)
{
    const double signal = shape_.gain * emphasised(i);
    const double from_start = static_cast<double>(i), to_end = static_cast<double>(size_ - 1 - i);
    if (!whole_ || (from_start >= shape_.fade_in && to_end >= shape_.fade_out)) return shape_.centre + signal;
    // The level the signal plays around rises smoothly from 0 and falls
    // back to it; the signal itself is there throughout, as far as the
    // levels reach.
    const double level = std::min(from_start < shape_.fade_in ? rise(from_start / shape_.fade_in) : 1.0,
                                  to_end < shape_.fade_out ? rise(to_end / shape_.fade_out) : 1.0);
    return std::max(shape_.centre * level + signal, 0.0);
}

std::vector<double> QualityTarget::all()
{
    std::vector<double> targets(size());
    for (std::size_t i = 0; i < targets.size(); ++i) targets[i] = (*this)(i);
    return targets;
}
