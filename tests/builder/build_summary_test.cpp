#include "build_summary.h"

#include <gtest/gtest.h>

TEST(BuildSummary, SizeFramesAndSeconds)
{
    const struct {
        std::int64_t used;
        bool fits;
        std::int32_t frames, clock;
        const char* text;
    } cases[] = {
        {412345, true, 120, 1500, "3.14 Mbit : 120 frames : 25 seconds"},
        {137626, true, 1, 59, "1.05 Mbit : 1 frames : 0 seconds"},
        {262144, true, 0, 60, "2.00 Mbit : 0 frames : 1 seconds"},
        {130773, false, 122, 976, "0.99 Mbit :  data over : 122 frames : 16 seconds"},
    };
    for (const auto& c : cases) EXPECT_EQ(build_summary(c.used, c.fits, c.frames, c.clock), c.text);
}
