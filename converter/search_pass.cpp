#include "search_pass.h"

#include <memory>

#include "lookahead_search.h"

namespace {

constexpr std::int32_t bias = 32768;  // signed sample to the 0-65535 domain

struct PassSource {
    const SumGroups* groups;
    int row_length;
    const std::uint16_t* ranks;  // null: rank is the position in the row
    VolumeTriple first_keep;     // taken by the first sample when no path exists
};

// Runs the search over every sample, handing each sample's triple to
// take(i, triple). The candidate rows of the sample and the next three live
// in a ring of four; each sample starts only the row of sample i + 3.
template <class Take>
bool run_pass(const PassSource& source, const std::int16_t* samples, std::int32_t n,
              double percent_base, ProgressSink& progress, Take take)
{
    auto search = std::make_unique<LookaheadSearch>();
    auto ring = std::make_unique<std::array<CandidateRow, 4>>();
    auto start_row = [&](std::int32_t position) {
        (*ring)[static_cast<std::size_t>(position & 3)].start(*source.groups, samples[position] + bias,
                                                              source.row_length, source.ranks);
    };
    if (n > 0) {
        for (std::int32_t position = 0; position < 3; ++position) start_row(position);
    }
    VolumeTriple current = start_triple;
    VolumeTriple chosen = source.first_keep;
    for (std::int32_t i = 0; i < n; ++i) {
        start_row(i + 3);
        const std::array<CandidateRow*, 4> rows{
            &(*ring)[static_cast<std::size_t>(i & 3)], &(*ring)[static_cast<std::size_t>((i + 1) & 3)],
            &(*ring)[static_cast<std::size_t>((i + 2) & 3)], &(*ring)[static_cast<std::size_t>((i + 3) & 3)]};
        chosen = search->choose(current, chosen, rows);
        current = chosen;
        take(i, current);
        const double percent = percent_base + static_cast<double>(i) / n * 50.0;
        if (progress.progress_tick(percent) == ProgressAnswer::cancel) return false;
    }
    return true;
}

}  // namespace

bool search_pass_one(const VolumeModel& model, const std::int16_t* samples, std::int32_t n,
                     TripleHistogram& histogram, ProgressSink& progress)
{
    // With no complete path the first sample keeps the start triple.
    const PassSource source{&model.all_triples, first_pass_row_length, nullptr, start_triple};
    return run_pass(source, samples, n, 0.0, progress,
                    [&](std::int32_t, VolumeTriple triple) { ++histogram[triple]; });
}

bool search_pass_two(const VolumeModel& model, const VolumeTable& table,
                     const std::int16_t* samples, std::int32_t n, std::uint8_t* stream,
                     std::uint8_t* preview_samples, ProgressSink& progress)
{
    // Each distinct entry once, ranked by its first index: a repeated entry
    // can never come first in the table's order.
    auto first_index = std::make_unique<std::array<std::uint16_t, triple_count>>();
    first_index->fill(UINT16_MAX);
    std::array<VolumeTriple, volume_table_size> distinct{};
    std::size_t distinct_count = 0;
    for (std::size_t k = 0; k < table.size(); ++k) {
        if ((*first_index)[table[k]] != UINT16_MAX) continue;
        (*first_index)[table[k]] = static_cast<std::uint16_t>(k);
        distinct[distinct_count++] = table[k];
    }
    auto groups = std::make_unique<SumGroups>();
    group_by_sum(model.triple_sums, std::span(distinct).first(distinct_count), *groups);

    // With no complete path the first sample takes entry 0, so that every
    // sample has an index.
    const PassSource source{groups.get(), static_cast<int>(distinct_count), first_index->data(),
                            table[0]};
    return run_pass(source, samples, n, 50.0, progress, [&](std::int32_t i, VolumeTriple triple) {
        const auto at = static_cast<std::size_t>(i);
        stream[at] = static_cast<std::uint8_t>((*first_index)[triple]);
        const auto preview = static_cast<std::uint16_t>(model.triple_sums[triple] - bias);
        preview_samples[2 * at] = static_cast<std::uint8_t>(preview & 0xFF);
        preview_samples[2 * at + 1] = static_cast<std::uint8_t>(preview >> 8);
    });
}
