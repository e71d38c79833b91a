#pragma once
// The converter's model of the PSG: what the listener hears of a triple is
// the sum of its three channel levels, in the biased sample domain 0-65535.
// The search reads two things from it: the level sum of every triple, and for
// any sample value the triples ordered by how near their sums come to it.
#include <array>
#include <cstdint>
#include <span>

#include "volume_triple.h"

// Triples grouped by level sum, sums ascending, each group in triple order.
// The candidates for a sample value are read from it outward (see
// candidate_row.h), so no 64 MiB list of rows is ever stored.
struct SumGroups {
    int group_count = 0;
    std::array<std::int32_t, triple_count> sum{};             // per group
    std::array<std::uint16_t, triple_count + 1> first{};      // into triples, per group
    std::array<VolumeTriple, triple_count> triples{};
};

struct VolumeModel {
    std::array<std::int32_t, triple_count> triple_sums{};  // TripleSums
    SumGroups all_triples;                                  // every triple, by sum
};

// Groups the given triples (any order, no repeats) by level sum.
void group_by_sum(const std::array<std::int32_t, triple_count>& triple_sums,
                  std::span<const VolumeTriple> triples, SumGroups& groups);

// Fills the process-wide model from the level table and returns it. Every
// conversion calls it again; the result never changes.
const VolumeModel& build_model_tables();
