#include "frame_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::int32_t> schedule_for(std::int32_t first, std::int32_t last, double rate, std::int32_t& total)
{
    BuildParameters p;
    p.first_number = first;
    p.last_number = last;
    p.picture_rate = rate;
    total = compute_total_ticks(p);
    std::vector<std::int32_t> schedule(static_cast<std::size_t>(total) + 1);
    compute_frame_schedule(p, total, schedule);
    return schedule;
}

}  // namespace

TEST(FrameSchedule, OnePictureAtThirty)
{
    std::int32_t total = 0;
    const auto schedule = schedule_for(7, 7, 30.0, total);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(schedule, (std::vector<std::int32_t>{7, 7, 7}));
}

TEST(FrameSchedule, ThreeHundredPicturesAtThirtyAndTwentyFour)
{
    std::int32_t total = 0;
    auto schedule = schedule_for(0, 299, 30.0, total);
    EXPECT_EQ(total, 600);
    for (std::int32_t k = 0; k < 600; ++k) EXPECT_EQ(schedule[static_cast<std::size_t>(k)], k / 2);
    EXPECT_EQ(schedule[600], 299);  // lowered to the last number

    schedule = schedule_for(0, 299, 24.0, total);
    EXPECT_EQ(total, 750);
    EXPECT_EQ(schedule[4], 1);
    EXPECT_EQ(schedule[5], 2);
    EXPECT_EQ(schedule[750], 299);
}

TEST(FrameSchedule, LongestSeriesFitsTheCapacity)
{
    std::int32_t total = 0;
    const auto schedule = schedule_for(0, 9999, 6.0, total);
    EXPECT_EQ(schedule.size(), frame_schedule_capacity);
}
