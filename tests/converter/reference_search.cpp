#include "reference_search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "level_table.h"

namespace {

using Source = std::vector<std::uint16_t>;  // candidates in order, repeats removed

std::int64_t squared(std::int32_t v, std::int32_t sum)
{
    const std::int32_t error = v - sum;
    return static_cast<std::int64_t>(error) * error;
}

struct Walk {
    ReferenceTables& tables;
    std::int64_t best;
    std::uint16_t chosen;
    bool leave_rows;  // the sources are ordered nearest first: leave a row once it costs best

    bool allowed(std::uint16_t from, std::uint16_t to) const
    {
        return tables.forbidden[static_cast<std::size_t>(from) * 4096 + to] == 0;
    }

    void search(std::uint16_t current, const std::array<const Source*, 4>& sources,
                const std::array<std::int32_t, 4>& v)
    {
        best = std::numeric_limits<std::int64_t>::max();
        for (std::uint16_t c1 : *sources[0]) {
            if (!allowed(current, c1)) continue;
            const std::int64_t cost1 = squared(v[0], tables.sums[c1]);
            if (cost1 >= best) {
                if (leave_rows) break;
                continue;
            }
            for (std::uint16_t c2 : *sources[1]) {
                if (!allowed(c1, c2)) continue;
                const std::int64_t cost2 = cost1 + squared(v[1], tables.sums[c2]);
                if (cost2 >= best) {
                    if (leave_rows) break;
                    continue;
                }
                for (std::uint16_t c3 : *sources[2]) {
                    if (!allowed(c2, c3)) continue;
                    const std::int64_t cost3 = cost2 + squared(v[2], tables.sums[c3]);
                    if (cost3 >= best) {
                        if (leave_rows) break;
                        continue;
                    }
                    for (std::uint16_t c4 : *sources[3]) {
                        if (!allowed(c3, c4)) continue;
                        const std::int64_t cost4 = cost3 + squared(v[3], tables.sums[c4]);
                        if (cost4 < best) {
                            best = cost4;
                            chosen = c1;
                        } else if (leave_rows) {
                            break;
                        }
                    }
                }
            }
        }
    }
};

// Runs one pass; `sources_for` gives the candidates of a biased value.
template <class SourcesFor, class Take>
void reference_pass(ReferenceTables& tables, const std::vector<std::int16_t>& samples, std::int32_t n,
                    std::uint16_t first_keep, bool leave_rows, SourcesFor sources_for, Take take)
{
    Walk walk{tables, 0, first_keep, leave_rows};
    std::uint16_t current = 0xDDD;
    for (std::int32_t i = 0; i < n; ++i) {
        std::array<std::int32_t, 4> v{};
        std::array<const Source*, 4> sources{};
        for (std::size_t k = 0; k < 4; ++k) {
            v[k] = samples[static_cast<std::size_t>(i) + k] + 32768;
            sources[k] = &sources_for(v[k]);
        }
        walk.search(current, sources, v);
        current = walk.chosen;
        take(i, current);
    }
}

}  // namespace

ReferenceTables::ReferenceTables() : forbidden(4096 * 4096), rows_(65536)
{
    for (int p = 0; p < 4096; ++p) {
        sums[static_cast<std::size_t>(p)] =
            level_table[static_cast<std::size_t>(p >> 8)] +
            level_table[static_cast<std::size_t>((p >> 4) & 15)] + level_table[static_cast<std::size_t>(p & 15)];
        const int pa = p >> 8, pb = (p >> 4) & 15, pc = p & 15;
        for (int q = 0; q < 4096; ++q) {
            const int qa = q >> 8, qb = (q >> 4) & 15, qc = q & 15;
            const bool rise = qa >= pa && qb >= pb && qc >= pc;
            const bool fall = qa <= pa && qb <= pb && qc <= pc;
            forbidden[static_cast<std::size_t>(p) * 4096 + static_cast<std::size_t>(q)] = rise || fall ? 0 : 1;
        }
    }
}

const std::array<std::uint16_t, 256>& ReferenceTables::row(std::int32_t v)
{
    auto& slot = rows_[static_cast<std::size_t>(v)];
    if (slot) return *slot;
    // All triples ordered by (distance, triple value); the first 256 are the row.
    std::vector<std::pair<std::int32_t, std::uint16_t>> order(4096);
    for (int t = 0; t < 4096; ++t) {
        order[static_cast<std::size_t>(t)] = {std::abs(v - sums[static_cast<std::size_t>(t)]),
                                              static_cast<std::uint16_t>(t)};
    }
    std::partial_sort(order.begin(), order.begin() + 256, order.end());
    slot = std::make_unique<std::array<std::uint16_t, 256>>();
    for (std::size_t k = 0; k < 256; ++k) (*slot)[k] = order[k].second;
    return *slot;
}

ReferenceOutputs reference_conversion(ReferenceTables& tables, const std::vector<std::int16_t>& samples,
                                      std::int32_t n, std::uint32_t sample_rate, ReferenceWalk walk)
{
    // Pass 1 over the candidate rows, counting.
    std::vector<Source> row_sources(65536);
    auto row_source = [&](std::int32_t v) -> const Source& {
        Source& source = row_sources[static_cast<std::size_t>(v)];
        if (source.empty()) {
            const auto& row = tables.row(v);
            source.assign(row.begin(), row.end());
        }
        return source;
    };
    std::array<std::uint32_t, 4096> histogram{};
    reference_pass(tables, samples, n, 0xDDD, walk == ReferenceWalk::leaving_sorted_rows, row_source,
                   [&](std::int32_t, std::uint16_t t) { ++histogram[t]; });

    // The table: most used first; an exhausted histogram repeats the last.
    std::array<std::uint16_t, 256> table{};
    std::uint16_t remembered = 0xDDD;
    for (auto& entry : table) {
        std::uint32_t most = 0;
        for (std::uint16_t t = 0; t < 4096; ++t) {
            if (histogram[t] > most) {
                most = histogram[t];
                remembered = t;
            }
        }
        entry = remembered;
        histogram[remembered] = 0;
    }

    // Pass 2 over the table's entries, in table order without repeats.
    Source entries;
    for (std::uint16_t t : table) {
        bool seen = false;
        for (std::uint16_t e : entries) seen = seen || e == t;
        if (!seen) entries.push_back(t);
    }
    ReferenceOutputs out;
    out.stream_file.resize(static_cast<std::size_t>(n));
    out.preview_file.resize(44 + 2 * static_cast<std::size_t>(n));
    reference_pass(tables, samples, n, table[0], false, [&](std::int32_t) -> const Source& { return entries; },
                   [&](std::int32_t i, std::uint16_t t) {
                       std::size_t k = 0;
                       while (table[k] != t) ++k;
                       out.stream_file[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(k);
                       const auto value = static_cast<std::uint16_t>(tables.sums[t] - 32768);
                       out.preview_file[44 + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
                       out.preview_file[45 + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> 8);
                   });

    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (std::size_t b = 0; b < 4; ++b) out.preview_file[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
    };
    std::memcpy(out.preview_file.data(), "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24);
    put32(4, 36 + 2 * static_cast<std::uint32_t>(n));
    put32(24, sample_rate);
    put32(28, 2 * sample_rate);
    std::memcpy(out.preview_file.data() + 32, "\x02\0\x10\0data", 8);
    put32(40, 2 * static_cast<std::uint32_t>(n));

    out.table_file.resize(768);
    for (std::size_t k = 0; k < 256; ++k) {
        out.table_file[k] = static_cast<std::uint8_t>(table[k] >> 8);
        out.table_file[256 + k] = static_cast<std::uint8_t>((table[k] >> 4) & 15);
        out.table_file[512 + k] = static_cast<std::uint8_t>(table[k] & 15);
    }
    return out;
}
