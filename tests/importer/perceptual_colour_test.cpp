#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "perceptual_colour.h"
#include "picture_distance.h"

namespace {

// The slope's length for a small change is that change's CIEDE2000, as the
// measure counts it, wherever the colour is: greys (no hue), dark colours
// (CIELAB's linear segment), saturated ones (chroma weighed least) and the
// blues where CIEDE2000 turns chroma against hue.
TEST(CiedeSlope, ItsLengthIsTheMeasuresDistanceOfASmallChange)
{
    const struct {
        const char* name;
        LinearRgb colour;
    } colours[] = {{"mid grey", {0.2f, 0.2f, 0.2f}},    {"near black", {0.003f, 0.004f, 0.003f}},
                   {"dark teal", {0.02f, 0.08f, 0.1f}}, {"saturated red", {0.8f, 0.03f, 0.02f}},
                   {"blue", {0.05f, 0.04f, 0.6f}},      {"violet blue", {0.12f, 0.05f, 0.7f}},
                   {"pale yellow", {0.9f, 0.85f, 0.4f}}, {"skin", {0.6f, 0.3f, 0.2f}}};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    for (const auto& [name, c] : colours) {
        const LocalSlope slope = ciede2000_slope_at(c);
        for (int k = 0; k < 20; ++k) {
            const float size = 0.002f * (c.r + c.g + c.b + 0.01f);
            const LinearRgb d{size * step(random), size * step(random), size * step(random)};
            const Lab u = slope.times(d);
            const double predicted = std::sqrt(u.l * u.l + u.a * u.a + u.b * u.b);
            const double measured = ciede2000({c.r - 0.5f * d.r, c.g - 0.5f * d.g, c.b - 0.5f * d.b},
                                              {c.r + 0.5f * d.r, c.g + 0.5f * d.g, c.b + 0.5f * d.b});
            EXPECT_NEAR(predicted, measured, 0.03 * measured + 1e-4) << name << " change " << k;
        }
    }
}

}  // namespace
