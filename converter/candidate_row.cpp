#include "candidate_row.h"

#include <algorithm>

namespace {

void append(CandidateRow& row, std::int32_t v, std::int32_t sum, VolumeTriple triple,
            const std::uint16_t* ranks)
{
    const std::int64_t error = v - sum;
    const auto position = static_cast<std::size_t>(row.count);
    row.entries[position] = Candidate{error * error, spread_triple(triple), triple,
                                      ranks ? ranks[triple] : static_cast<std::uint16_t>(position)};
    ++row.count;
}

}  // namespace

void fill_candidate_row(const SumGroups& groups, std::int32_t v, int limit,
                        const std::uint16_t* ranks, CandidateRow& row)
{
    row.count = 0;
    const auto sums = std::span(groups.sum).first(static_cast<std::size_t>(groups.group_count));
    // Walk the groups outward from v: `above` is the first group with a sum
    // of at least v, `below` the one under it.
    int above = static_cast<int>(std::lower_bound(sums.begin(), sums.end(), v) - sums.begin());
    int below = above - 1;
    while (row.count < limit && (below >= 0 || above < groups.group_count)) {
        const std::int64_t below_distance =
            below >= 0 ? v - groups.sum[static_cast<std::size_t>(below)] : INT64_MAX;
        const std::int64_t above_distance =
            above < groups.group_count ? groups.sum[static_cast<std::size_t>(above)] - v : INT64_MAX;
        // The group(s) at the nearer distance; at equal distance both, merged
        // in triple order.
        int from_a = 0, end_a = 0, from_b = 0, end_b = 0;
        if (below_distance <= above_distance) {
            from_a = groups.first[static_cast<std::size_t>(below)];
            end_a = groups.first[static_cast<std::size_t>(below + 1)];
            --below;
        }
        if (above_distance <= below_distance) {
            from_b = groups.first[static_cast<std::size_t>(above)];
            end_b = groups.first[static_cast<std::size_t>(above + 1)];
            ++above;
        }
        while (row.count < limit && (from_a < end_a || from_b < end_b)) {
            const bool take_a = from_b == end_b ||
                                (from_a < end_a && groups.triples[static_cast<std::size_t>(from_a)] <
                                                       groups.triples[static_cast<std::size_t>(from_b)]);
            const int index = take_a ? from_a++ : from_b++;
            const VolumeTriple triple = groups.triples[static_cast<std::size_t>(index)];
            const std::int32_t sum = take_a ? groups.sum[static_cast<std::size_t>(below + 1)]
                                            : groups.sum[static_cast<std::size_t>(above - 1)];
            append(row, v, sum, triple, ranks);
        }
    }
}
