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

// A flat colour a share of the light of the way from one screen colour to
// another: halfway between two close ones, and dim shades that only a
// sparse dot pattern beside black can show.
struct Between {
    int from, to;
    float share;
};

class OrderedDither : public testing::TestWithParam<Between> {};

TEST_P(OrderedDither, ShowsFlatColoursBetweenScreenColoursThroughTheBlur)
{
    const Between mix = GetParam();
    SrgbDecoder decoder;
    std::uint8_t rgb[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const float from = decoder.linear(shown_rgb(msx1_built_in_palette, mix.from)[k]);
        const float to = decoder.linear(shown_rgb(msx1_built_in_palette, mix.to)[k]);
        const float wanted = from + mix.share * (to - from);
        rgb[k] = 0;
        while (rgb[k] < 255 && decoder.linear(rgb[k]) < wanted) ++rgb[k];
    }
    const SourceFrame frame = filled(64, 48, rgb[0], rgb[1], rgb[2]);
    double distance[2];
    for (int i = 0; i < 2; ++i) {
        QuantiserSettings settings;
        settings.dither = i == 0 ? DitherMode::none : DitherMode::ordered;
        PictureQuantiser quantiser(settings);
        distance[i] = mean_blurred_ciede2000(shown_picture(quantiser.quantise(frame), settings.palette, 64, 48), frame);
    }
    // Even the sparsest dots leave a little pattern through the blur, but far
    // less error than the nearest colour alone.
    EXPECT_GT(distance[0], 5.0);
    EXPECT_LT(distance[1], 3.5);
}

INSTANTIATE_TEST_SUITE_P(Flat, OrderedDither,
                         testing::Values(Between{14, 15, 0.5f}, Between{1, 15, 1.0f / 16}, Between{1, 14, 3.0f / 16},
                                         Between{1, 8, 1.0f / 8}, Between{1, 4, 5.0f / 16}));

}  // namespace
