#include "frame_timing.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BufferUnits, SecondTermByMinimumDuration)
{
    const struct {
        double factor;
        std::vector<std::int32_t> by_r;  // r = 1 to 9
    } rows[] = {
        {1.0, {19, 23, 26, 30, 33, 37, 40, 44, 47}},
        {1.2, {22, 26, 31, 35, 39, 43, 47, 52, 56}},
        {1.5, {26, 32, 37, 42, 47, 53, 58, 63, 68}},
    };
    // With a bitmap of 0 bits the first term (16, 18 or 21) never wins.
    for (const auto& row : rows)
        for (std::int32_t r = 1; r <= 9; ++r)
            EXPECT_EQ(buffer_units(0, r, row.factor), std::min(row.by_r[static_cast<std::size_t>(r - 1)], 60))
                << row.factor << " r=" << r;
}

TEST(BufferUnits, FirstTermByBitmapSize)
{
    // r = 1 keeps the second term (19, 22, 26) below the first.
    const struct {
        double factor;
        std::int32_t bits, units;
    } cases[] = {
        {1.0, 192, 27}, {1.0, 384, 38}, {1.0, 512, 46}, {1.0, 768, 60},  // 61, lowered to 60
        {1.2, 192, 31}, {1.2, 768, 60},  {1.5, 192, 38}, {1.5, 768, 60},
    };
    for (const auto& c : cases) EXPECT_EQ(buffer_units(c.bits, 1, c.factor), c.units) << c.factor << ' ' << c.bits;
    EXPECT_EQ(buffer_units(768, 6, 1.0), 60);
    EXPECT_EQ(buffer_units(192, 6, 1.0), 37);
}

TEST(FrameTimer, NormalModeWorkedExamples)
{
    const struct {
        std::int64_t cost;
        std::int32_t r;
        std::int32_t ticks;
    } cases[] = {
        {509 * 768 + 1018 * 60 + 4072, 6, 8},               // full screen, nothing changed: 456064
        {509 * 768 + 1018 * 60 + 4072 + 509 * 768, 6, 15},  // every block changed: 846976
        {509 * 192 + 1018 * 37 + 4072, 6, 6},               // 128 × 96: 3 ticks, raised to r
        {509 * 192 + 1018 * 37 + 4072 + 509 * 192, 6, 6},   // 4 ticks, raised to r
        {509 * 192 + 1018 * 37 + 4072 + 509 * 192, 1, 4},
        {1, 9, 9},
    };
    for (const auto& c : cases) {
        FrameTimer timer(c.r, 1.0, false);
        EXPECT_EQ(timer.duration(c.cost), c.ticks) << c.cost;
    }
}

TEST(FrameTimer, FastestModeRoundsOnlyTheRunningTotal)
{
    const std::int64_t base = 509 * 768 + 1018 * 60 + 4072;
    const int changed[] = {0, 768, 0, 100, 768, 0, 0, 0};
    FrameTimer fastest(6, 1.0, true), normal(6, 1.0, false);
    std::vector<std::int32_t> fast_ticks, normal_ticks;
    for (int c : changed) {
        fast_ticks.push_back(fastest.duration(base + 509 * c));
        normal_ticks.push_back(normal.duration(base + 509 * c));
    }
    EXPECT_EQ(fast_ticks, (std::vector<std::int32_t>{8, 14, 8, 9, 14, 8, 7, 8}));
    EXPECT_EQ(normal_ticks, (std::vector<std::int32_t>{8, 15, 8, 9, 15, 8, 8, 8}));
}

TEST(FrameTimer, FastestModeNeverGoesBelowTheMinimum)
{
    // Small frames are held for r ticks; the time they are held longer is not
    // lent to the frames after them.
    FrameTimer timer(9, 1.0, true);
    const std::int64_t small = 509 * 8 + 1018 * 19 + 4072;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(timer.duration(small), 9);
    const std::int64_t large = 509 * 1536 + 1018 * 60 + 4072;  // 15.6 ticks with the second 4072
    EXPECT_EQ(timer.duration(large), 15);
}

TEST(FrameTimer, DrawTimeFactorStretchesTheLongestFrame)
{
    FrameTimer timer(9, 1.1, false);
    EXPECT_EQ(timer.duration(509 * 1536 + 1018 * 60 + 4072), 16);
}

TEST(SoundNeeded, DividesBeforeMultiplying)
{
    EXPECT_EQ(sound_needed(0, 1 << 24), 1424);
    EXPECT_EQ(sound_needed(57, 1 << 24), 8187);  // 8188 exactly
    EXPECT_EQ(sound_needed(976, 1 << 24), 117242);
    EXPECT_EQ(sound_needed(0, 1000), 1000);
}

TEST(CycleUnit, FollowsMsx2AndVdpWait)
{
    EXPECT_EQ(cycle_unit(false, false), 499);
    EXPECT_EQ(cycle_unit(true, false), 509);
    EXPECT_EQ(cycle_unit(false, true), 509);
}
