// The distance blurs in linear light before comparing: a fine black and
// white checkerboard looks like the grey of half the light, not like the
// grey halfway up the sRGB scale. And the quantiser's dither makes use of
// exactly that.
#include <gtest/gtest.h>

#include "pair_mixes.h"
#include "picture_distance.h"
#include "picture_quantiser.h"

namespace {

SourceFrame filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    SourceFrame frame{width, height, {}};
    for (int i = 0; i < width * height; ++i) frame.rgb.insert(frame.rgb.end(), {r, g, b});
    return frame;
}

SourceFrame checkerboard(int width, int height)
{
    SourceFrame frame = filled(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = (y & 1); x < width; x += 2)
            std::fill_n(&frame.rgb[static_cast<std::size_t>((y * width + x) * 3)], 3, std::uint8_t{255});
    return frame;
}

TEST(PictureDistance, MeasuresPerceivedDifferenceAfterLinearBlur)
{
    const SourceFrame board = checkerboard(32, 24);
    EXPECT_EQ(mean_blurred_ciede2000(board, board), 0.0);
    EXPECT_NEAR(mean_blurred_ciede2000(filled(16, 8, 0, 0, 0), filled(16, 8, 255, 255, 255)), 100.0, 0.01);
    // sRGB 188 is half the light of white; 128 is not.
    EXPECT_LT(mean_blurred_ciede2000(board, filled(32, 24, 188, 188, 188)), 1.0);
    EXPECT_GT(mean_blurred_ciede2000(board, filled(32, 24, 128, 128, 128)), 15.0);
}

TEST(PictureDistance, OrderedDitherMatchesColoursBetweenTwoCloseScreenColours)
{
    // A flat colour halfway (in light) between MSX1 colours 14 (grey) and 15 (white).
    const auto grey = shown_rgb(msx1_built_in_palette, 14);
    SrgbDecoder decoder;
    const float half = 0.5f * (decoder.linear(grey[0]) + 1.0f);
    std::uint8_t level = 0;
    while (decoder.linear(level) < half) ++level;
    const SourceFrame frame = filled(64, 48, level, level, level);
    double distance[2];
    for (int i = 0; i < 2; ++i) {
        QuantiserSettings settings;
        settings.dither = i == 0 ? DitherMode::none : DitherMode::ordered;
        PictureQuantiser quantiser(settings);
        distance[i] = mean_blurred_ciede2000(shown_picture(quantiser.quantise(frame), settings.palette, 64, 48), frame);
    }
    EXPECT_GT(distance[0], 4.0);
    EXPECT_LT(distance[1], 1.0);
}

}  // namespace
