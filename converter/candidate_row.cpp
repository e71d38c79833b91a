#include "candidate_row.h"

#include <algorithm>

void CandidateRow::start(const SumGroups& groups, std::int32_t v, int limit, const std::uint16_t* ranks)
{
    groups_ = &groups;
    ranks_ = ranks;
    v_ = v;
    limit_ = limit;
    count_ = 0;
    const auto sums = std::span(groups.sum).first(static_cast<std::size_t>(groups.group_count));
    above_ = static_cast<int>(std::lower_bound(sums.begin(), sums.end(), v) - sums.begin());
    below_ = above_ - 1;
}

void CandidateRow::append(std::int32_t sum, VolumeTriple triple)
{
    const std::int64_t error = v_ - sum;
    const auto position = static_cast<std::size_t>(count_);
    entries_[position] = Candidate{error * error, spread_triple(triple), triple,
                                   ranks_ ? ranks_[triple] : static_cast<std::uint16_t>(position)};
    ++count_;
}

bool CandidateRow::extend()
{
    const SumGroups& groups = *groups_;
    if (count_ >= limit_ || (below_ < 0 && above_ >= groups.group_count)) return false;
    const auto sum_of = [&](int group) { return groups.sum[static_cast<std::size_t>(group)]; };
    const auto first_of = [&](int group) { return static_cast<int>(groups.first[static_cast<std::size_t>(group)]); };
    const std::int64_t below_distance = below_ >= 0 ? v_ - sum_of(below_) : INT64_MAX;
    const std::int64_t above_distance = above_ < groups.group_count ? sum_of(above_) - v_ : INT64_MAX;
    int from_a = 0, end_a = 0, from_b = 0, end_b = 0;
    std::int32_t sum_a = 0, sum_b = 0;
    if (below_distance <= above_distance) {
        from_a = first_of(below_);
        end_a = first_of(below_ + 1);
        sum_a = sum_of(below_--);
    }
    if (above_distance <= below_distance) {
        from_b = first_of(above_);
        end_b = first_of(above_ + 1);
        sum_b = sum_of(above_++);
    }
    while (count_ < limit_ && (from_a < end_a || from_b < end_b)) {
        const VolumeTriple a = from_a < end_a ? groups.triples[static_cast<std::size_t>(from_a)] : VolumeTriple{0xFFFF};
        const VolumeTriple b = from_b < end_b ? groups.triples[static_cast<std::size_t>(from_b)] : VolumeTriple{0xFFFF};
        if (a < b) {
            append(sum_a, a);
            ++from_a;
        } else {
            append(sum_b, b);
            ++from_b;
        }
    }
    return true;
}

void fill_candidate_row(const SumGroups& groups, std::int32_t v, int limit,
                        const std::uint16_t* ranks, CandidateRow& row)
{
    row.start(groups, v, limit, ranks);
    while (row.extend()) {
    }
}
