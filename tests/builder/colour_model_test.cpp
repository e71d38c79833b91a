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

// Every colour of both built-in palettes, written out: a slip in any entry
// shows here.
TEST(BuiltInPalettes, HoldTheMsx1ColoursAndTheMsx2PowerOnPalette)
{
    const struct {
        int colour;
        std::int32_t msx1_red, msx1_green, msx1_blue;
        std::int32_t msx2_red, msx2_green, msx2_blue;
    } colours[] = {
        {0, 0, 0, 0, 0, 0, 0},  {1, 0, 0, 0, 0, 0, 0},  {2, 3, 5, 3, 1, 6, 1},  {3, 4, 6, 4, 3, 7, 3},
        {4, 3, 2, 7, 1, 1, 7},  {5, 4, 3, 7, 2, 3, 7},  {6, 5, 3, 2, 5, 1, 1},  {7, 3, 5, 6, 2, 6, 7},
        {8, 6, 3, 2, 7, 1, 1},  {9, 6, 4, 3, 7, 3, 3},  {10, 5, 6, 3, 6, 6, 1}, {11, 6, 6, 4, 6, 6, 3},
        {12, 2, 4, 1, 1, 4, 1}, {13, 5, 3, 5, 6, 2, 5}, {14, 5, 5, 5, 5, 5, 5}, {15, 7, 7, 7, 7, 7, 7},
    };
    for (const auto& c : colours) {
        EXPECT_EQ(palette_red(msx1_built_in_palette, c.colour), c.msx1_red) << "MSX1 colour " << c.colour;
        EXPECT_EQ(palette_green(msx1_built_in_palette, c.colour), c.msx1_green) << "MSX1 colour " << c.colour;
        EXPECT_EQ(palette_blue(msx1_built_in_palette, c.colour), c.msx1_blue) << "MSX1 colour " << c.colour;
        EXPECT_EQ(palette_red(msx2_built_in_palette, c.colour), c.msx2_red) << "MSX2 colour " << c.colour;
        EXPECT_EQ(palette_green(msx2_built_in_palette, c.colour), c.msx2_green) << "MSX2 colour " << c.colour;
        EXPECT_EQ(palette_blue(msx2_built_in_palette, c.colour), c.msx2_blue) << "MSX2 colour " << c.colour;
    }
}
