#pragma once
// The choice for one sample: of all paths of four allowed triples through the
// candidates of the sample and the next three, the cheapest in summed squared
// error; its first step is taken. Among paths of equal cost the first in the
// candidates' own order wins, as a plain depth-first walk over the rows, which
// replaces its best only by a strictly cheaper path, would find it.
//
// Rather than walking all paths, the search takes the cheapest tail behind
// every triple, level by level. Rows are ordered by error, so a scan stops as
// soon as the error so far plus the least possible error of the levels still
// ahead reaches the best found, or the limit beyond which the caller has no
// use for the answer. The cheapest tails of the two last levels are kept per
// triple for the sample, since many paths share them.
#include <array>
#include <cstdint>

#include "candidate_row.h"

class LookaheadSearch {
public:
    // rows: the candidates of the sample and of the next three, read (and so
    // produced) only as far as needed. Returns the first step of the cheapest
    // path from `current`, or `keep` when no complete path exists.
    VolumeTriple choose(VolumeTriple current, VolumeTriple keep,
                        const std::array<CandidateRow*, 4>& rows);

private:
    static constexpr std::int64_t unreachable = INT64_MAX / 4;

    std::int64_t cheapest_last_step(const Candidate& from);
    std::int64_t cheapest_two_steps(const Candidate& from, std::int64_t limit);
    std::int64_t cheapest_three_steps(const Candidate& from, std::int64_t limit);

    std::array<CandidateRow*, 4> rows_{};
    // A memo entry per triple, valid for the sample whose stamp it holds;
    // each entry's fields share a cache line, as they are read together.
    struct Memo {
        std::int64_t cost = 0;
        std::uint32_t stamp = 0;
        bool exact = false;  // two steps: cost is exact, not a lower bound
    };
    std::uint32_t sample_stamp_ = 0;
    std::array<Memo, triple_count> last_step_{};
    std::array<Memo, triple_count> two_steps_{};
};
