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
//     start-up leaves the PSG, and falling back to 0 at the end, where a
//     repeat starts again from there: no click, and slowly where the input
//     is quiet there, so no thump either.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sample_source.h"

struct TargetShape {
    double mean = 0;    // of the input samples
    double gain = 0;    // target level per unit of emphasised input
    double centre = 0;  // the level the input's mean goes to
    double fade_in = 0, fade_out = 0;  // the rise from level 0 and the fall to it, in samples
};

// From the whole input: two passes over it.
TargetShape target_shape(SampleSource& samples);

// The targets of the samples, target(i) for sample i, asked in rising order:
// a pass over the samples, holding only the few around i that the emphasis
// reaches.
class QualityTarget {
public:
    // whole: the samples are the whole stream, whose first samples rise from
    // level 0 and whose last fall back to it; off for stretches taken from
    // inside the signal. Starts a pass.
    QualityTarget(SampleSource& samples, const TargetShape& shape, bool whole);
    double operator()(std::size_t i);
    std::size_t size() const { return size_; }
    // Every target, for samples short enough to hold.
    std::vector<double> all();

private:
    double emphasised(std::size_t i);

    SampleSource& samples_;
    std::size_t size_;
    TargetShape shape_;
    bool whole_;
    std::vector<std::int16_t> window_;  // samples from window_start_ on
    std::size_t window_start_ = 0;
    std::size_t window_end_ = 0;
};

// The emphasis filter's taps, centred: y(i) = sum of taps[k] x(i + k - half).
std::span<const double> emphasis_taps();
