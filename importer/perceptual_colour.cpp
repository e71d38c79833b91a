#include "perceptual_colour.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "ciede2000_weights.h"
#include "cielab.h"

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

LocalSlope ciede2000_slope_at(const LinearRgb& c)
{
    // CIELAB's cube roots of XYZ (its straight line for the darkest), with their slopes.
    const auto& to_xyz = linear_to_white_xyz;
    float f[3], df[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const float t = to_xyz[i][0] * c.r + to_xyz[i][1] * c.g + to_xyz[i][2] * c.b;
        if (t > cielab_edge) {
            f[i] = fast_cbrt(t);
            df[i] = 1.0f / (3.0f * f[i] * f[i]);
        } else {
            f[i] = cielab_low_slope * t + 16.0f / 116.0f;
            df[i] = cielab_low_slope;
        }
    }
    const float l = 116.0f * f[1] - 16.0f, a = 500.0f * (f[0] - f[1]), b = 200.0f * (f[1] - f[2]);

    // CIEDE2000's weights at (l, a, b).
    const float stretch = ciede2000_stretch(std::sqrt(a * a + b * b));
    const float a1 = stretch * a;
    const float chroma = std::sqrt(a1 * a1 + b * b);
    const float ch = chroma > 1e-6f ? a1 / chroma : 1.0f, sh = chroma > 1e-6f ? b / chroma : 0.0f;
    const Ciede2000Weights weights = ciede2000_weights(l, chroma, ch, sh);
    const float rt = weights.rotation;
    const float rotation = std::sqrt(std::max(0.0f, 1.0f - 0.25f * rt * rt));

    LocalSlope slope;
    for (std::size_t k = 0; k < 3; ++k) {
        const float dx = df[0] * to_xyz[0][k], dy = df[1] * to_xyz[1][k], dz = df[2] * to_xyz[2][k];
        const float dl = 116.0f * dy, da = stretch * 500.0f * (dx - dy), db = 200.0f * (dy - dz);
        const float dc = (ch * da + sh * db) / weights.chroma, dh = (ch * db - sh * da) / weights.hue;
        slope.m[0][k] = dl / weights.lightness;
        slope.m[1][k] = dc + 0.5f * rt * dh;
        slope.m[2][k] = rotation * dh;
    }
    return slope;
}

SrgbDecoder::SrgbDecoder()
{
    for (std::size_t v = 0; v < 256; ++v) {
        const double x = static_cast<double>(v) / 255.0;
        table_[v] = static_cast<float>(x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
    }
}
