#pragma once
// What a listener hears of one sample period as the engine plays it: the
// engine writes volume A, then B and C a few dozen T-states later, so the
// PSG holds the previous triple's B and C for the first part of the period.
// Averaged over the period, the level of sample i is
//     steady(triple i) + carry(triple i - 1)
// where carry is the share of B and C that the old triple keeps and steady
// the rest; steady + carry is the triple's level sum. Levels are in the
// biased domain 0-65535, as the exact search's level sums.
#include <array>
#include <cstdint>

#include "volume_triple.h"
#include "volume_write_timing.h"

//
// The mean is not all that is heard: the old B and C sit at the start of
// the period, so a jump in them also leaves a pulse there whose first
// moment (about the period's middle) sounds in band as a dipole. Its moment
// is nearly proportional to the jump in carry, so the in-band error of a
// jump is counted as jump_weight x (carry before - carry now)^2 on top of
// the squared error of the mean (a white error over the band heard assumed).
struct PeriodLevels {
    std::array<double, triple_count> steady{};
    std::array<double, triple_count> carry{};
    std::array<double, triple_count> sum{};
    double jump_weight = 0;
    VolumeWriteDelays delays;  // the write timing they were worked out for
};

// From the level table and an engine's write timing.
PeriodLevels period_levels(VolumeWriteDelays delays = standard_write_delays);

// The level a signed sample asks for, in the same domain.
constexpr double sample_level(std::int16_t sample) { return sample + 32768.0; }

// The triple the PSG holds before the first sample: the engine's start-up
// sets every volume to 0.
inline constexpr VolumeTriple silent_triple = 0x000;
