// The picture sizes the importer chooses and takes.
#include <gtest/gtest.h>

#include "picture_size.h"

namespace {

TEST(PictureSize, DefaultIsTheLargestThatKeepsTheAspect)
{
    const struct {
        double aspect;
        int width, height;
    } cases[] = {
        {4.0 / 3.0, 256, 192}, {16.0 / 9.0, 256, 144}, {2.39, 256, 104}, {1.0, 192, 192},
        {9.0 / 16.0, 112, 192}, {0.0, 256, 192},  {100.0, 256, 8},
    };
    for (const auto& c : cases) {
        const PictureSize size = default_picture_size(c.aspect);
        EXPECT_EQ(size.width, c.width) << c.aspect;
        EXPECT_EQ(size.height, c.height) << c.aspect;
    }
}

TEST(PictureSize, ParsesOnlySizesTheBuilderTakes)
{
    EXPECT_TRUE(parse_picture_size("256x192"));
    EXPECT_TRUE(parse_picture_size("8X8"));
    for (const char* bad : {"", "256", "256x", "250x192", "256x190", "264x192", "256x200", "0x0", "256x192px",
                            "-8x8", " 256x192", "256*192"})
        EXPECT_FALSE(parse_picture_size(bad)) << bad;
}

TEST(PictureSize, FitAddsBarsAndFillCrops)
{
    // 16:9 into 256 × 192.
    const Placement fit = place_video(16.0 / 9.0, {256, 192}, Framing::fit);
    EXPECT_EQ(fit.scaled_width, 256);
    EXPECT_EQ(fit.scaled_height, 144);
    EXPECT_EQ(fit.top, 24);
    const Placement fill = place_video(16.0 / 9.0, {256, 192}, Framing::fill);
    EXPECT_EQ(fill.scaled_height, 192);
    EXPECT_EQ(fill.scaled_width, 341);
    EXPECT_EQ(fill.left, -42);
}

}  // namespace
