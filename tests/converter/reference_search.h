#pragma once
// The conversion done the plain way, as a yardstick for the real one: the
// transition table built pair by pair, candidate rows by sorting all
// triples, and a depth-first walk over every path of four allowed triples
// with only two shortcuts (a partial path that already costs as much as the
// best is dropped; a candidate repeating an earlier one of its level is
// skipped). It is slow on noisy input; keep its inputs short.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct ReferenceTables {
    std::array<std::int32_t, 4096> sums{};
    std::vector<std::uint8_t> forbidden;  // 4096 x 4096, row = from, column = to
    // Candidate rows, built on first use: 256 triples nearest first.
    const std::array<std::uint16_t, 256>& row(std::int32_t v);

    ReferenceTables();

private:
    std::vector<std::unique_ptr<std::array<std::uint16_t, 256>>> rows_;
};

struct ReferenceOutputs {
    std::vector<std::uint8_t> preview_file;  // "<name>_test.wav"
    std::vector<std::uint8_t> stream_file;   // "<name>.bin"
    std::vector<std::uint8_t> table_file;    // "psgtable.bin"
};

// How the walk treats a row ordered nearest first (pass 1's candidate rows):
// `plain` tries every candidate; `leaving_sorted_rows` leaves such a row at the
// first allowed candidate whose partial cost reaches the best, since every
// later one costs at least as much. The second is the plain search as one
// would write it with the two shortcuts, the yardstick the benchmark states
// its speed-up against; both give the same outputs.
enum class ReferenceWalk { plain, leaving_sorted_rows };

// samples: the N samples followed by the three that the look-ahead reads past
// the end.
ReferenceOutputs reference_conversion(ReferenceTables& tables, const std::vector<std::int16_t>& samples,
                                      std::int32_t n, std::uint32_t sample_rate,
                                      ReferenceWalk walk = ReferenceWalk::plain);
