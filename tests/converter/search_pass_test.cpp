#include "search_pass.h"

#include <array>
#include <gtest/gtest.h>

namespace {

struct Quiet : ProgressSink {
    void open_progress() override {}
    ProgressAnswer progress_tick(double) override { return ProgressAnswer::proceed; }
    void close_progress() override {}
};

// No entry of this table may follow 0xDDD (each raises one channel and
// lowers another), so the first sample has no complete path: it takes entry
// 0, and every later sample can only stay there.
TEST(SearchPassTwo, WithoutAnyPathTheFirstSampleTakesEntryZero)
{
    VolumeTable table{};
    for (std::size_t k = 0; k < table.size(); ++k) table[k] = k < 128 ? 0xF00 : 0x0F0;
    const std::vector<std::int16_t> samples(10 + 3, 0);
    std::vector<std::uint8_t> stream(10, 0xAA);
    std::vector<std::uint8_t> preview(20);
    Quiet progress;
    ASSERT_TRUE(search_pass_two(build_model_tables(), table, samples.data(), 10, stream.data(), preview.data(),
                                progress));
    EXPECT_EQ(stream, std::vector<std::uint8_t>(10, 0));
    const std::int32_t expected = 21845 - 32768;  // the level sum of 0xF00, as a sample
    EXPECT_EQ(static_cast<std::int16_t>(preview[0] | preview[1] << 8), expected);
}

}  // namespace

#include "reference_search.h"
#include "test_signals.h"

namespace {

// Short random signals of mixed character (quiet or loud noise around a
// drifting level, sudden steps, held values) through both passes, against the
// plain search: catches rare ties and dead ends the longer inputs may miss.
TEST(SearchPasses, MatchThePlainSearchOnRandomShortSignals)
{
    ReferenceTables reference;
    test_signals::Noise random(2024);
    Quiet progress;
    for (int round = 0; round < 120; ++round) {
        const std::int32_t n = 40 + static_cast<std::int32_t>(random.next() % 80);
        std::vector<std::int16_t> samples;
        double level = random.uniform() * 30000;
        const double spread = std::array{300.0, 3000.0, 12000.0, 30000.0}[static_cast<std::size_t>(round % 4)];
        for (std::int32_t i = 0; i < n; ++i) {
            if (random.next() % 16 == 0) level = random.uniform() * 30000;  // a step
            const bool hold = !samples.empty() && random.next() % 4 == 0;
            samples.push_back(hold ? samples.back() : test_signals::clip(level + spread * random.uniform()));
        }
        samples.insert(samples.end(), 3, samples.back());

        const VolumeModel& model = build_model_tables();
        TripleHistogram histogram{};
        ASSERT_TRUE(search_pass_one(model, samples.data(), n, histogram, progress));
        const VolumeTable table = select_volume_table(histogram);
        std::vector<std::uint8_t> stream(static_cast<std::size_t>(n)), preview(2 * static_cast<std::size_t>(n));
        std::vector<std::uint8_t> planes(768);
        ASSERT_TRUE(search_pass_two(model, table, samples.data(), n, stream.data(), preview.data(), progress));
        write_volume_table_planes(table, planes.data());

        const ReferenceOutputs expected = reference_conversion(reference, samples, n, 7040);
        ASSERT_EQ(planes, expected.table_file) << "round " << round;
        ASSERT_EQ(stream, expected.stream_file) << "round " << round;
        ASSERT_TRUE(std::equal(preview.begin(), preview.end(), expected.preview_file.begin() + 44)) << round;
    }
}

}  // namespace
