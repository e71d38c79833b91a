#pragma once
// The candidates for one sample value: triples nearest first, by distance
// |v - level sum| and at equal distance by triple value, with each one's
// squared error. The first pass reads the 256 nearest of all triples; the
// second reads every distinct volume table entry in the same order.
#include <array>
#include <cstdint>

#include "volume_model.h"

struct Candidate {
    std::int64_t cost;    // (v - level sum) squared
    std::uint32_t spread; // spread_triple(triple), for the allowed test
    VolumeTriple triple;
    std::uint16_t rank;   // where the triple stands in its source's own order
};

struct CandidateRow {
    int count = 0;
    std::array<Candidate, 256> entries;
};

inline constexpr int first_pass_row_length = 256;

// Fills row with the first `limit` (at most 256) triples of groups in
// (distance from v, triple value) order. ranks gives each triple's rank;
// without it the rank is the position in the row.
void fill_candidate_row(const SumGroups& groups, std::int32_t v, int limit,
                        const std::uint16_t* ranks, CandidateRow& row);
