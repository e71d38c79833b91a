#include "volume_model.h"

#include <algorithm>

#include "level_table.h"

namespace {
VolumeModel model_tables;  // process-wide, rebuilt by every conversion
}

void group_by_sum(const std::array<std::int32_t, triple_count>& triple_sums,
                  std::span<const VolumeTriple> triples, SumGroups& groups)
{
    std::copy(triples.begin(), triples.end(), groups.triples.begin());
    const auto sorted = std::span(groups.triples).first(triples.size());
    std::sort(sorted.begin(), sorted.end(), [&](VolumeTriple x, VolumeTriple y) {
        return triple_sums[x] != triple_sums[y] ? triple_sums[x] < triple_sums[y] : x < y;
    });
    int count = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::int32_t sum = triple_sums[sorted[i]];
        if (count == 0 || groups.sum[static_cast<std::size_t>(count - 1)] != sum) {
            groups.sum[static_cast<std::size_t>(count)] = sum;
            groups.first[static_cast<std::size_t>(count)] = static_cast<std::uint16_t>(i);
            ++count;
        }
    }
    groups.group_count = count;
    groups.first[static_cast<std::size_t>(count)] = static_cast<std::uint16_t>(sorted.size());
}

const VolumeModel& build_model_tables()
{
    std::array<VolumeTriple, triple_count> every{};
    for (int t = 0; t < triple_count; ++t) {
        const auto triple = static_cast<VolumeTriple>(t);
        model_tables.triple_sums[triple] = level_table[static_cast<std::size_t>(volume_a(triple))] +
                                           level_table[static_cast<std::size_t>(volume_b(triple))] +
                                           level_table[static_cast<std::size_t>(volume_c(triple))];
        every[triple] = triple;
    }
    group_by_sum(model_tables.triple_sums, every, model_tables.all_triples);
    return model_tables;
}
