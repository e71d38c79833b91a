#pragma once
// A sound taken at moments of our choosing rather than at a fixed rate: the
// engine sends its samples a little unevenly, and each one should carry the
// sound of the moment it is heard.
#include <span>
#include <vector>

// The source (mono, at source_rate) at each of the times (seconds from its
// first sample), band-limited below cutoff_hz by a windowed-sinc kernel;
// silence outside the source.
std::vector<float> samples_at_times(std::span<const float> source, double source_rate, std::span<const double> times,
                                    double cutoff_hz);

// The moment each sample is heard at, from the moments the engine sends them:
// the middle of its hold less half an even period, so that samples sent
// evenly are heard at their sends. One held longer (by a path that takes
// longer to its next sample) sounds around its hold's middle, and
// taking the sound there keeps its treble in step. The last sample, whose
// hold has no end here, keeps its send.
std::vector<double> heard_moments(std::span<const double> sends, double even_period);
