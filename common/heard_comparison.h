#pragma once
// How near what is heard comes to the source, in band: the source's samples
// band-limited by the same low-pass as the heard staircase (heard_sound.h),
// as impulses one sample period apart, then the lag (within a sample
// period either way, to a small fraction of one), the gain and the offset
// that bring it nearest the heard signal; the SNR is the fitted source's
// power over the power of what is left.
#include <cstddef>
#include <cstdint>
#include <span>

#include "heard_sound.h"

struct HeardComparison {
    double snr_db = 0;       // 0 when nothing could be compared, or source or heard is flat
    double gain = 0;         // heard level per unit of source sample
    double lag = 0;          // of the heard signal behind the source, in sample periods
    std::size_t compared = 0;  // samples counted
};

// source: one sample per sample period of sample_tstates T-states. heard[i]:
// the heard level at the middle of sample i's period; a NaN leaves sample i
// out (e.g. where the tick interrupt holds a sample). Near the ends, where
// the low-pass would reach past the source, samples are left out when there
// are enough others.
HeardComparison compare_heard(std::span<const std::int16_t> source, std::span<const double> heard,
                              const HeardBand& band, double sample_tstates);
