#pragma once
// What the quality search aims at, in the level domain 0-65535, made from
// the input samples so that what is heard comes nearest them:
//   - the mean taken out: a constant offset is not sound, and the level it
//     would take is better spent on the signal;
//   - pre-emphasis that undoes the treble droop of holding each sample for
//     a whole period, up to the edge of the band heard (3.4 kHz);
//   - a gain that spreads the signal over the levels the table's triples
//     reach, all but its rarest peaks, so that quiet input uses the whole
//     table too;
//   - the level it plays around rising smoothly from 0, where the engine's
//     start-up leaves the PSG, so that the sound starts without a click, and
//     slowly where the input starts quietly, so that it starts without a
//     thump either.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sample_source.h"

struct TargetShape {
    double mean = 0;    // of the input samples
    double gain = 0;    // target level per unit of emphasised input
    double centre = 0;  // the level the input's mean goes to
};

// From the whole input: two passes over it.
TargetShape target_shape(SampleSource& samples);

// The targets of the samples, target(i) for sample i, asked in rising order:
// a pass over the samples, holding only the few around i that the emphasis
// reaches.
class QualityTarget {
public:
    // fade_in: the first samples rise from level 0 (the whole stream's
    // start); off for stretches taken from inside the signal. Starts a pass.
    QualityTarget(SampleSource& samples, const TargetShape& shape, bool fade_in);
    double operator()(std::size_t i);
    std::size_t size() const { return size_; }
    // Every target, for samples short enough to hold.
    std::vector<double> all();

private:
    double emphasised(std::size_t i);
    // The fade's level at a share of its length, 0 to 1.
    static double rise(double share);

    SampleSource& samples_;
    std::size_t size_;
    TargetShape shape_;
    bool fade_in_;
    double fade_samples_ = 0;  // the fade's length, chosen from the input's start
    std::vector<std::int16_t> window_;  // samples from window_start_ on
    std::size_t window_start_ = 0;
    std::size_t window_end_ = 0;
};

// The emphasis filter's taps, centred: y(i) = sum of taps[k] x(i + k - half).
std::span<const double> emphasis_taps();
