// The MSX2 palette chosen for a clip: every clip, however few its colours
// (one flat colour, black, two colours, no frames at all), gets 15 distinct
// colours of the V9938's 512 with colour 0 black; colours the clip shows
// exactly are among them; and a colourful picture quantised with the chosen
// palette looks nearer its source, by blurred CIEDE2000, than with the
// V9938's power-on palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "colour_level.h"
#include "palette_search.h"
#include "picture_distance.h"
#include "picture_quantiser.h"

namespace {

using Rgb = std::array<std::uint8_t, 3>;

Rgb level_rgb(int r, int g, int b) { return {colour_level_to_byte(r), colour_level_to_byte(g), colour_level_to_byte(b)}; }

SourceFrame frame_of(int width, int height, const std::function<Rgb(int, int)>& pixel)
{
    SourceFrame f{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            std::copy(c.begin(), c.end(), &f.rgb[static_cast<std::size_t>((y * width + x) * 3)]);
        }
    return f;
}

// A sunset sky over a sea: smooth gradients of warm and cool colours that
// the power-on palette's saturated colours show only coarsely.
SourceFrame sunset(int shift)
{
    return frame_of(64, 48, [shift](int x, int y) -> Rgb {
        if (y < 28)
            return {static_cast<std::uint8_t>(200 + y * 2), static_cast<std::uint8_t>(90 + y * 4 + shift),
                    static_cast<std::uint8_t>(60 + x)};
        return {static_cast<std::uint8_t>(20 + x / 2), static_cast<std::uint8_t>(60 + y + shift),
                static_cast<std::uint8_t>(90 + y * 2)};
    });
}

bool holds(const Palette16& p, int r, int g, int b)
{
    for (int c = 1; c < 16; ++c)
        if (palette_red(p, c) == r && palette_green(p, c) == g && palette_blue(p, c) == b) return true;
    return false;
}

struct ClipCase {
    const char* name;
    std::vector<SourceFrame> frames;
    std::vector<std::array<int, 3>> shown_exactly;  // grid colours the clip shows, which the palette must hold
};

std::vector<ClipCase> clip_cases()
{
    const Rgb teal = level_rgb(1, 5, 4);
    const Rgb white = level_rgb(7, 7, 7), red = level_rgb(6, 1, 1);
    std::vector<ClipCase> cases;
    cases.push_back({"flat", {frame_of(32, 16, [&](int, int) { return teal; })}, {{1, 5, 4}}});
    cases.push_back({"black", {frame_of(32, 16, [](int, int) { return Rgb{0, 0, 0}; })}, {{0, 0, 0}}});
    cases.push_back({"two_colours",
                     {frame_of(32, 16, [&](int x, int) { return x < 16 ? white : red; }),
                      frame_of(32, 16, [&](int, int y) { return y < 8 ? red : white; })},
                     {{7, 7, 7}, {6, 1, 1}}});
    cases.push_back({"off_grid_flat", {frame_of(16, 8, [](int, int) { return Rgb{100, 150, 77}; })}, {}});
    cases.push_back({"no_frames", {}, {}});
    cases.push_back({"sunset", {sunset(0), sunset(20)}, {}});
    return cases;
}

TEST(PaletteSearch, EveryClipGetsFifteenDistinctColoursOfTheGrid)
{
    for (const ClipCase& c : clip_cases()) {
        SCOPED_TRACE(c.name);
        const Palette16 p = choose_msx2_palette(c.frames);
        EXPECT_EQ(palette_red(p, 0) + palette_green(p, 0) + palette_blue(p, 0), 0) << "colour 0 is the backdrop";
        std::set<std::array<int, 3>> seen;
        for (int colour = 1; colour < 16; ++colour) {
            const std::array<int, 3> rgb{palette_red(p, colour), palette_green(p, colour), palette_blue(p, colour)};
            for (const int level : rgb) {
                EXPECT_GE(level, 0);
                EXPECT_LE(level, 7);
            }
            seen.insert(rgb);
        }
        EXPECT_EQ(seen.size(), 15u);
        for (const auto& rgb : c.shown_exactly) EXPECT_TRUE(holds(p, rgb[0], rgb[1], rgb[2])) << rgb[0] << rgb[1] << rgb[2];
    }
}

TEST(PaletteSearch, TheSameFramesGiveTheSamePaletteForAnyThreadCount)
{
    const std::vector<SourceFrame> frames{sunset(0), sunset(10)};
    PaletteSearchSettings one;
    one.threads = 1;
    PaletteSearchSettings three;
    three.threads = 3;
    EXPECT_EQ(choose_msx2_palette(frames, one), choose_msx2_palette(frames, three));
}

// Judged on a picture the search did not see: the sunset a little later.
TEST(PaletteSearch, TheChosenPaletteLooksNearerThanThePowerOnOne)
{
    const Palette16 chosen = choose_msx2_palette({sunset(0), sunset(20)});
    const SourceFrame later = sunset(10);
    const auto seen_with = [&](const Palette16& palette) {
        QuantiserSettings settings;
        settings.palette = palette;
        PictureQuantiser quantiser(settings);
        return mean_blurred_ciede2000(shown_picture(quantiser.quantise(later), palette, later.width, later.height),
                                      later);
    };
    const double with_chosen = seen_with(chosen);
    const double with_power_on = seen_with(msx2_built_in_palette);
    EXPECT_LT(with_chosen, 0.7 * with_power_on) << with_chosen << " against " << with_power_on;
}

}  // namespace
