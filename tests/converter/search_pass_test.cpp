#include "search_pass.h"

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
