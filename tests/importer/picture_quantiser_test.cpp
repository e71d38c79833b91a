// The quantiser's rules, for every dither mode and both built-in palettes:
// rows the screen can show exactly come back exactly, colour 0 (the
// backdrop) is never used, a still input changes no row, and the thread
// count never changes the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "pair_mixes.h"
#include "picture_distance.h"
#include "picture_quantiser.h"

namespace {

struct Case {
    const char* name;
    DitherMode dither;
    bool msx2;
    float error_carry = 0.0f;
};

const Case cases[] = {
    {"ordered_msx1", DitherMode::ordered, false},         {"none_msx1", DitherMode::none, false},
    {"diffusion_msx1", DitherMode::diffusion, false},     {"ordered_msx2", DitherMode::ordered, true},
    {"none_msx2", DitherMode::none, true},                {"diffusion_msx2", DitherMode::diffusion, true},
    {"ordered_carry_msx1", DitherMode::ordered, false, 0.7f},
};

class QuantiserRules : public testing::TestWithParam<Case> {
protected:
    QuantiserSettings settings() const
    {
        QuantiserSettings s;
        s.dither = GetParam().dither;
        s.palette = GetParam().msx2 ? msx2_built_in_palette : msx1_built_in_palette;
        s.error_carry = GetParam().error_carry;
        return s;
    }
};

// Each 8 × 1 row of random colours 1-15 (one or two of them) in a random
// pattern, in the RGB the screen shows them in; the colours come from one
// seed and the patterns from another.
SourceFrame two_colour_rows(const Palette16& palette, int width, int height, std::uint32_t colour_seed,
                            std::uint32_t pattern_seed)
{
    std::mt19937 colours(colour_seed), patterns(pattern_seed);
    SourceFrame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
    for (int y = 0; y < height; ++y)
        for (int x0 = 0; x0 < width; x0 += 8) {
            const int a = 1 + static_cast<int>(colours() % 15), b = 1 + static_cast<int>(colours() % 15);
            const unsigned bits = patterns() & 0xFF;
            for (int i = 0; i < 8; ++i) {
                const auto rgb = shown_rgb(palette, (bits >> i & 1) != 0 ? b : a);
                std::copy(rgb.begin(), rgb.end(), &frame.rgb[static_cast<std::size_t>((y * width + x0 + i) * 3)]);
            }
        }
    return frame;
}

// Smooth colour fields with texture and noise, black and white patches, and
// saturated corners: the kinds of content that tempt a quantiser to colour 0.
SourceFrame photo_like(int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    SourceFrame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &frame.rgb[static_cast<std::size_t>((y * width + x) * 3)];
            const int noise = static_cast<int>(random() % 21) - 10;
            const int value[3] = {x * 255 / width + noise, y * 255 / height + noise, (x + y) % 64 * 4 + noise};
            for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::clamp(value[k], 0, 255));
            if (x < 16 && y < 16) p[0] = p[1] = p[2] = 0;
            if (x >= width - 16 && y < 16) p[0] = p[1] = p[2] = 255;
        }
    return frame;
}

TEST_P(QuantiserRules, RowsOfAtMostTwoScreenColoursComeBackExactly)
{
    PictureQuantiser quantiser(settings());
    // Later frames follow other ones, so rows held from them must give way:
    // the same colours in other patterns, then other colours.
    const std::pair<std::uint32_t, std::uint32_t> seeds[] = {{1, 1}, {1, 2}, {2, 3}};
    for (const auto& [colour_seed, pattern_seed] : seeds) {
        const SourceFrame frame = two_colour_rows(settings().palette, 256, 192, colour_seed, pattern_seed);
        const SourceFrame shown = shown_picture(quantiser.quantise(frame), settings().palette, 256, 192);
        EXPECT_EQ(shown.rgb, frame.rgb) << "colours " << colour_seed << ", patterns " << pattern_seed;
    }
}

TEST_P(QuantiserRules, NeverUsesColourZero)
{
    PictureQuantiser quantiser(settings());
    const SourceFrame black{32, 16, std::vector<std::uint8_t>(32 * 16 * 3, 0)};
    for (const SourceFrame& frame : {black, photo_like(256, 192, 3), photo_like(40, 24, 4)}) {
        const ScreenPicture picture = quantiser.quantise(frame);
        for (int by = 0; by < frame.height / 8; ++by)
            for (int bx = 0; bx < frame.width / 8; ++bx)
                for (int n = 0; n < 8; ++n) {
                    const std::uint8_t colour = picture.colour[static_cast<std::size_t>((by * 32 + bx) * 8 + n)];
                    ASSERT_NE(colour & 15, 0) << frame.width << "x" << frame.height << " block " << bx << "," << by;
                    ASSERT_NE(colour >> 4, 0) << frame.width << "x" << frame.height << " block " << bx << "," << by;
                }
    }
}

TEST_P(QuantiserRules, StillInputChangesNoRow)
{
    PictureQuantiser quantiser(settings());
    const SourceFrame frame = photo_like(256, 192, 5);
    const ScreenPicture first = quantiser.quantise(frame);
    for (int repeat = 0; repeat < 2; ++repeat) {
        const ScreenPicture again = quantiser.quantise(frame);
        EXPECT_EQ(again.pattern, first.pattern);
        EXPECT_EQ(again.colour, first.colour);
    }
}

TEST_P(QuantiserRules, ThreadCountDoesNotChangeThePictures)
{
    QuantiserSettings one = settings(), two = settings();
    one.threads = 1;
    two.threads = 2;
    PictureQuantiser single(one), pair(two);
    for (std::uint32_t seed = 10; seed < 13; ++seed) {
        const SourceFrame frame = photo_like(256, 184, seed);
        const ScreenPicture a = single.quantise(frame), b = pair.quantise(frame);
        EXPECT_EQ(a.pattern, b.pattern) << "frame " << seed;
        EXPECT_EQ(a.colour, b.colour) << "frame " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, QuantiserRules, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Smooth colour ramps, dark to light and across the hues: what the ordered
// dither mixes most.
SourceFrame smooth_ramps(int width, int height, int turn)
{
    SourceFrame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &frame.rgb[static_cast<std::size_t>((y * width + x) * 3)];
            const double light = static_cast<double>(y) / (height - 1);
            for (int k = 0; k < 3; ++k) {
                const double hue = 0.5 + 0.5 * std::cos(6.2832 * (static_cast<double>(x) / width + (k + turn) / 3.0));
                p[k] = static_cast<std::uint8_t>(std::lround(255.0 * light * (0.3 + 0.7 * hue)));
            }
        }
    return frame;
}

// How far what the screen shows is from the frame, as the eye blurs both.
double seen_distance(const SourceFrame& frame, const QuantiserSettings& settings)
{
    PictureQuantiser quantiser(settings);
    return mean_blurred_ciede2000(
        shown_picture(quantiser.quantise(frame), settings.palette, frame.width, frame.height), frame);
}

// The ordered dither's last step swaps pixels only where the eye, through its
// blur, sees the source better for it: clearly better on smooth ramps, and
// still better where noise covers the picture.
TEST(PatternRefinement, BringsWhatTheEyeSeesNearerTheSource)
{
    const struct {
        SourceFrame frame;
        double at_most;  // of the distance without the last step
    } pictures[] = {{smooth_ramps(256, 192, 0), 0.97}, {smooth_ramps(256, 192, 1), 0.97}, {photo_like(256, 192, 3), 0.99}};
    for (const auto& [frame, at_most] : pictures) {
        double distance[2];
        for (int refine = 0; refine < 2; ++refine) {
            QuantiserSettings settings;
            settings.refine_patterns = refine == 1;
            distance[refine] = seen_distance(frame, settings);
        }
        EXPECT_LT(distance[1], distance[0] * at_most) << "without " << distance[0] << ", with " << distance[1];
    }
}

// Soft-edged discs of saturated colours over a muted field: the rows along
// an edge want the pair of the rows beside them rather than the one that
// suits their own 8 pixels.
SourceFrame soft_discs(int width, int height)
{
    const struct {
        double x, y, radius;
        int rgb[3];
    } discs[] = {{70, 60, 45, {230, 40, 30}}, {170, 90, 55, {40, 180, 60}}, {110, 140, 40, {50, 60, 220}}};
    SourceFrame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double c[3] = {150.0 + 40.0 * x / width, 140.0, 110.0 + 50.0 * y / height};
            for (const auto& d : discs) {
                const double r = std::hypot(x - d.x, y - d.y);
                const double cover = std::clamp((d.radius - r) / 12.0 + 0.5, 0.0, 1.0);
                for (int k = 0; k < 3; ++k) c[k] += cover * (d.rgb[k] - c[k]);
            }
            for (int k = 0; k < 3; ++k)
                frame.rgb[static_cast<std::size_t>((y * width + x) * 3 + k)] = static_cast<std::uint8_t>(std::lround(c[k]));
        }
    return frame;
}

// A flat field of one colour between the palette's, at every step of a ramp
// from one colour to another: rows whose nearest pair dithers them less well
// than a pair farther apart.
SourceFrame flat_steps(int width, int height, std::array<int, 3> from, std::array<int, 3> to)
{
    SourceFrame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double t = static_cast<double>(x / 32) / (width / 32 - 1);
            for (std::size_t k = 0; k < 3; ++k)
                frame.rgb[static_cast<std::size_t>((y * width + x) * 3) + k] =
                    static_cast<std::uint8_t>(std::lround(from[k] + t * (to[k] - from[k])));
        }
    return frame;
}

// After the swaps, each row tries every pattern of its own and its
// neighbours' pairs: what the eye sees comes clearly nearer the source, on
// ramps, soft edges and noisy texture alike. A fresh row also tries the
// pairs whose lines pass near it: nearer again, on dark and muted flats too.
TEST(RowPairTrials, BringWhatTheEyeSeesNearerTheSource)
{
    const struct {
        const char* name;
        bool QuantiserSettings::*trial;
        SourceFrame frame;
        double at_most;  // of the distance without the trial
    } pictures[] = {{"row pairs, ramps", &QuantiserSettings::try_row_pairs, smooth_ramps(256, 192, 0), 0.97},
                    {"row pairs, ramps turned", &QuantiserSettings::try_row_pairs, smooth_ramps(256, 192, 2), 0.97},
                    {"row pairs, soft discs", &QuantiserSettings::try_row_pairs, soft_discs(256, 192), 0.97},
                    {"row pairs, photo-like", &QuantiserSettings::try_row_pairs, photo_like(256, 192, 3), 0.985},
                    {"near pairs, dark teal steps", &QuantiserSettings::try_near_pairs,
                     flat_steps(256, 192, {10, 30, 40}, {40, 90, 90}), 0.995},
                    {"near pairs, muted steps", &QuantiserSettings::try_near_pairs,
                     flat_steps(256, 192, {120, 100, 80}, {90, 120, 150}), 0.995},
                    {"near pairs, ramps", &QuantiserSettings::try_near_pairs, smooth_ramps(256, 192, 0), 0.995},
                    {"near pairs, soft discs", &QuantiserSettings::try_near_pairs, soft_discs(256, 192), 0.998},
                    {"near pairs, photo-like", &QuantiserSettings::try_near_pairs, photo_like(256, 192, 3), 0.998}};
    for (const auto& [name, trial, frame, at_most] : pictures) {
        double distance[2];
        for (int on = 0; on < 2; ++on) {
            QuantiserSettings settings;
            settings.*trial = on == 1;
            distance[on] = seen_distance(frame, settings);
        }
        EXPECT_LT(distance[1], distance[0] * at_most)
            << name << ": without " << distance[0] << ", with " << distance[1];
    }
}

// Neither kind of trial may make a still picture under fresh noise shimmer
// more: the share of 8 × 8 blocks that change from picture to picture stays
// at most what it is without it (a row shown last time changes its pair or
// pattern only for a clear gain, and tries no near pairs).
TEST(RowPairTrials, KeepAStillPictureUnderNoiseStill)
{
    const SourceFrame still = soft_discs(256, 192);
    const struct {
        const char* name;
        bool QuantiserSettings::*trial;
    } trials[] = {{"row pairs", &QuantiserSettings::try_row_pairs}, {"near pairs", &QuantiserSettings::try_near_pairs}};
    for (const auto& [name, trial] : trials) {
        double share[2];
        for (int on = 0; on < 2; ++on) {
            QuantiserSettings settings;
            settings.*trial = on == 1;
            PictureQuantiser quantiser(settings);
            std::mt19937 random(17);
            ScreenPicture previous{};
            int changed = 0, compared = 0;
            for (int n = 0; n < 8; ++n) {
                SourceFrame frame = still;
                for (std::uint8_t& v : frame.rgb)
                    v = static_cast<std::uint8_t>(
                        std::clamp(static_cast<int>(v) + static_cast<int>(random() % 7) - 3, 0, 255));
                const ScreenPicture picture = quantiser.quantise(frame);
                if (n > 0)
                    for (std::size_t block = 0; block < 768; ++block, ++compared)
                        changed += std::equal(&picture.pattern[block * 8], &picture.pattern[block * 8 + 8],
                                              &previous.pattern[block * 8]) &&
                                           std::equal(&picture.colour[block * 8], &picture.colour[block * 8 + 8],
                                                      &previous.colour[block * 8])
                                       ? 0
                                       : 1;
                previous = picture;
            }
            share[on] = static_cast<double>(changed) / compared;
        }
        EXPECT_LE(share[1], share[0]) << name << ": without " << share[0] << ", with " << share[1];
    }
}

}  // namespace
