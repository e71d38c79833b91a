#pragma once
// The candidates for one sample value: triples nearest first, by distance
// |v - level sum| and at equal distance by triple value, with each one's
// squared error. The first pass reads the 256 nearest of all triples; the
// second reads every distinct volume table entry in the same order.
//
// A row is produced lazily, one distance at a time, since a search seldom
// reads far into it: start() places it, extend() appends the triples of the
// next distance (both groups merged in triple order when one lies below v and
// one above at the same distance).
#include <array>
#include <cstdint>

#include "volume_model.h"

struct Candidate {
    std::int64_t cost;    // (v - level sum) squared
    std::uint32_t spread; // spread_triple(triple), for the allowed test
    VolumeTriple triple;
    std::uint16_t rank;   // where the triple stands in its source's own order
};

inline constexpr int first_pass_row_length = 256;

class CandidateRow {
public:
    // The row of value v: the first `limit` (at most 256) triples of groups
    // in (distance from v, triple value) order. ranks gives each triple's
    // rank; without it the rank is the position in the row.
    void start(const SumGroups& groups, std::int32_t v, int limit, const std::uint16_t* ranks);
    // Appends the next distance's triples; false when the row is complete.
    bool extend();
    // Entry k, producing the row up to it; false past the row's end.
    bool reach(int k)
    {
        while (k >= count_) {
            if (!extend()) return false;
        }
        return true;
    }

    int count() const { return count_; }
    const Candidate& operator[](int k) const { return entries_[static_cast<std::size_t>(k)]; }

private:
    void append(std::int32_t sum, VolumeTriple triple);

    const SumGroups* groups_ = nullptr;
    const std::uint16_t* ranks_ = nullptr;
    std::int32_t v_ = 0;
    int limit_ = 0;
    int below_ = -1;  // the next group under v, walking down
    int above_ = 0;   // the next group at or over v, walking up
    int count_ = 0;
    std::array<Candidate, 256> entries_;
};

// The whole row at once.
void fill_candidate_row(const SumGroups& groups, std::int32_t v, int limit,
                        const std::uint16_t* ranks, CandidateRow& row);
