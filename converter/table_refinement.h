#pragma once
// Choosing the 256 triples for the signal, Lloyd style: start from triples
// spread over the signal's levels, let the trellis search pick the stream,
// then move every entry to the triple that best serves the samples that
// chose it, and repeat.
#include <cstdint>
#include <span>
#include <vector>

#include "period_levels.h"

inline constexpr int table_entry_limit = 256;

// Distinct triples whose level sums follow the targets' spread: half by
// their distribution, half evenly over their range.
std::vector<VolumeTriple> initial_entries(const PeriodLevels& levels, std::span<const double> targets);

// The summed squared error of the heard levels against the targets (each
// period's mean, and the jumps in carry weighted as period_levels.h says),
// for the stream chosen (positions in entries; the silent triple before it).
double heard_error(const PeriodLevels& levels, std::span<const VolumeTriple> entries,
                   std::span<const double> targets, std::span<const std::uint8_t> chosen);

// One refinement step. Each used entry becomes the triple that minimises
// the error of the samples where it sounds, as the current and as the
// previous triple (the jumps in carry it makes counted as heard_error
// does), with the neighbours held; entries no sample used move to
// where the error is largest. The result holds no triple twice.
std::vector<VolumeTriple> refine_entries(const PeriodLevels& levels, std::span<const VolumeTriple> entries,
                                         std::span<const double> targets, std::span<const std::uint8_t> chosen);
