#include "perceptual_colour.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Cube root from a bit-level first guess and two Newton steps: about 1e-6
// relative error, and several times faster than std::cbrt on the hot path.
float fast_cbrt(float x)
{
    if (x <= 0.0f) return x < 0.0f ? -fast_cbrt(-x) : 0.0f;
    float y = std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) / 3 + 709921077u);
    y = (2.0f * y + x / (y * y)) * (1.0f / 3.0f);
    y = (2.0f * y + x / (y * y)) * (1.0f / 3.0f);
    return y;
}

// Linear light to the cone responses, and their cube roots to weighted OKLab.
constexpr float to_cone[3][3] = {{0.4122214708f, 0.5363325363f, 0.0514459929f},
                                 {0.2119034982f, 0.6806995451f, 0.1073969566f},
                                 {0.0883024619f, 0.2817188376f, 0.6299787005f}};
constexpr float w = 100.0f * colour_axis_weight;
constexpr float to_lab[3][3] = {{21.04542553f, 79.36177850f, -0.40720468f},
                                {w * 1.9779984951f, w * -2.4285922050f, w * 0.4505937099f},
                                {w * 0.0259040371f, w * 0.7827717662f, w * -0.8086757660f}};

std::array<float, 3> cones(const LinearRgb& c)
{
    std::array<float, 3> v{};
    for (std::size_t i = 0; i < 3; ++i) v[i] = to_cone[i][0] * c.r + to_cone[i][1] * c.g + to_cone[i][2] * c.b;
    return v;
}

}  // namespace

Lab linear_to_oklab(const LinearRgb& c)
{
    const std::array<float, 3> v = cones(c);
    const float l = fast_cbrt(v[0]), m = fast_cbrt(v[1]), s = fast_cbrt(v[2]);
    return {to_lab[0][0] * l + to_lab[0][1] * m + to_lab[0][2] * s, to_lab[1][0] * l + to_lab[1][1] * m + to_lab[1][2] * s,
            to_lab[2][0] * l + to_lab[2][1] * m + to_lab[2][2] * s};
}

LocalSlope perceptual_slope_at(const LinearRgb& c)
{
    constexpr float linear_below = 216.0f / 24389.0f;
    const std::array<float, 3> v = cones(c);
    // to_lab · diag(slope of each cube root) · to_cone.
    std::array<float, 3> root_slope{};
    for (std::size_t i = 0; i < 3; ++i) {
        const float root = fast_cbrt(std::max(v[i], linear_below));
        root_slope[i] = 1.0f / (3.0f * root * root);
    }
    LocalSlope slope;
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t ch = 0; ch < 3; ++ch)
            slope.m[k][ch] = to_lab[k][0] * root_slope[0] * to_cone[0][ch] +
                             to_lab[k][1] * root_slope[1] * to_cone[1][ch] + to_lab[k][2] * root_slope[2] * to_cone[2][ch];
    return slope;
}

SrgbDecoder::SrgbDecoder()
{
    for (std::size_t v = 0; v < 256; ++v) {
        const double x = static_cast<double>(v) / 255.0;
        table_[v] = static_cast<float>(x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
    }
}
