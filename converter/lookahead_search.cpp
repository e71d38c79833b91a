#include "lookahead_search.h"

// Cheapest single step from `from` into the last row: rows are ordered by
// cost, so the first allowed entry is it.
std::int64_t LookaheadSearch::cheapest_last_step(const Candidate& from)
{
    Memo& memo = last_step_[from.triple];
    if (memo.stamp == sample_stamp_) return memo.cost;
    std::int64_t best = unreachable;
    CandidateRow& row = *rows_[3];
    for (int k = 0; row.reach(k); ++k) {
        const Candidate& next = row[k];
        if (change_allowed(from.spread, next.spread)) {
            best = next.cost;
            break;
        }
    }
    memo.stamp = sample_stamp_;
    memo.cost = best;
    return best;
}

// Exact when the result is below limit; otherwise a lower bound >= limit.
// The memo keeps either kind and says which.
std::int64_t LookaheadSearch::cheapest_two_steps(const Candidate& from, std::int64_t limit)
{
    Memo& memo = two_steps_[from.triple];
    if (memo.stamp == sample_stamp_ && (memo.exact || memo.cost >= limit)) return memo.cost;
    std::int64_t best = limit;
    CandidateRow& row = *rows_[2];
    const std::int64_t least_after = (*rows_[3])[0].cost;
    for (int k = 0; row.reach(k); ++k) {
        const Candidate& next = row[k];
        if (next.cost + least_after >= best) break;  // no later entry can do better
        if (!change_allowed(from.spread, next.spread)) continue;
        const std::int64_t cost = next.cost + cheapest_last_step(next);
        if (cost < best) best = cost;
    }
    memo = Memo{best, sample_stamp_, best < limit};
    return best;
}

// Exact when the result is below limit; otherwise some value >= limit.
std::int64_t LookaheadSearch::cheapest_three_steps(const Candidate& from, std::int64_t limit)
{
    std::int64_t best = limit;
    CandidateRow& row = *rows_[1];
    const std::int64_t least_after = (*rows_[2])[0].cost + (*rows_[3])[0].cost;
    for (int k = 0; row.reach(k); ++k) {
        const Candidate& next = row[k];
        if (next.cost + least_after >= best) break;
        if (!change_allowed(from.spread, next.spread)) continue;
        const std::int64_t cost = next.cost + cheapest_two_steps(next, best - next.cost);
        if (cost < best) best = cost;
    }
    return best;
}

VolumeTriple LookaheadSearch::choose(VolumeTriple current, VolumeTriple keep,
                                     const std::array<CandidateRow*, 4>& rows)
{
    rows_ = rows;
    if (++sample_stamp_ == 0) {  // after 2^32 samples the stamps start over
        last_step_.fill(Memo{});
        two_steps_.fill(Memo{});
        sample_stamp_ = 1;
    }
    for (CandidateRow* row : rows) row->reach(0);  // every row holds at least one triple
    const std::uint32_t from = spread_triple(current);
    const std::int64_t least_after =
        (*rows[1])[0].cost + (*rows[2])[0].cost + (*rows[3])[0].cost;
    // One below what a path without a last step is charged, so that such a
    // path (whose other steps may all cost nothing) can never tie it and be
    // taken when no complete path exists.
    std::int64_t best = unreachable - 1;
    int best_rank = 1 << 16;
    VolumeTriple chosen = keep;
    CandidateRow& row = *rows[0];
    for (int k = 0; row.reach(k); ++k) {
        const Candidate& first = row[k];
        const std::int64_t least = first.cost + least_after;
        if (least > best) break;
        // A path of equal cost replaces the best only when its first step
        // comes earlier in the source's order.
        const bool wins_tie = first.rank < best_rank;
        if (least == best && !wins_tie) continue;
        if (!change_allowed(from, first.spread)) continue;
        const std::int64_t limit = best - first.cost + (wins_tie ? 1 : 0);
        const std::int64_t cost = first.cost + cheapest_three_steps(first, limit);
        if (cost < best || (cost == best && wins_tie)) {
            best = cost;
            best_rank = first.rank;
            chosen = first.triple;
        }
    }
    return chosen;
}
