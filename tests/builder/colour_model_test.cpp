#include "colour_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(PixelExpansionTable, ScreenTwoRowRule)
{
    auto table = std::make_unique<PixelExpansionTable>();
    build_pixel_expansion_table(*table);
    const struct {
        std::uint8_t colour, pattern;
        std::vector<std::uint8_t> pixels;
    } cases[] = {
        {0xF1, 0x80, {15, 1, 1, 1, 1, 1, 1, 1}},
        {0xF1, 0x01, {1, 1, 1, 1, 1, 1, 1, 15}},
        {0x4C, 0xFF, {4, 4, 4, 4, 4, 4, 4, 4}},
        {0x4C, 0x00, {12, 12, 12, 12, 12, 12, 12, 12}},
        {0x2A, 0xA5, {2, 10, 2, 10, 10, 2, 10, 2}},
    };
    for (const auto& c : cases) {
        const std::uint8_t* row = table->row(c.colour, c.pattern);
        EXPECT_EQ(std::vector<std::uint8_t>(row, row + 8), c.pixels);
    }
}

TEST(ColorDistanceTable, WeightedAbsoluteDifferences)
{
    ColorDistanceTable msx1{}, msx2{};
    build_color_distance_table(msx1_built_in_palette, msx1);
    build_color_distance_table(msx2_built_in_palette, msx2);
    const auto at = [](int a, int b) { return static_cast<std::size_t>(a * 16 + b); };
    EXPECT_EQ(msx1[at(0, 1)], 0);
    EXPECT_EQ(msx2[at(0, 1)], 0);
    EXPECT_EQ(msx2[at(2, 3)], 141);
    EXPECT_EQ(msx1[at(2, 3)], 100);
    EXPECT_EQ(msx1[at(1, 15)], 700);
    EXPECT_EQ(msx2[at(1, 15)], 700);
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) {
            EXPECT_EQ(msx1[at(a, b)], msx1[at(b, a)]);
            EXPECT_LE(msx1[at(a, b)], 700);
        }
}
