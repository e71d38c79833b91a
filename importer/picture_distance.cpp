#include "picture_distance.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "perceptual_colour.h"

namespace {

// The frame in linear light, blurred across and then down; the edge pixels
// repeat outwards.
std::vector<LinearRgb> blurred_linear(const SourceFrame& frame)
{
    const SrgbDecoder decoder;
    const auto weights = eye_blur_weights();
    const int w = frame.width, h = frame.height;
    std::vector<LinearRgb> linear(static_cast<std::size_t>(w * h)), across(linear.size()), out(linear.size());
    for (std::size_t i = 0; i < linear.size(); ++i) linear[i] = decoder.linear(&frame.rgb[i * 3]);
    const auto blur = [&](const std::vector<LinearRgb>& from, std::vector<LinearRgb>& to, int dx, int dy) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                LinearRgb sum;
                for (int i = -eye_blur_radius; i <= eye_blur_radius; ++i) {
                    const int sx = std::clamp(x + i * dx, 0, w - 1), sy = std::clamp(y + i * dy, 0, h - 1);
                    const LinearRgb& c = from[static_cast<std::size_t>(sy * w + sx)];
                    const float k = weights[static_cast<std::size_t>(i + eye_blur_radius)];
                    sum.r += k * c.r;
                    sum.g += k * c.g;
                    sum.b += k * c.b;
                }
                to[static_cast<std::size_t>(y * w + x)] = sum;
            }
    };
    blur(linear, across, 1, 0);
    blur(across, out, 0, 1);
    return out;
}

cmsCIELab cielab(const LinearRgb& c)
{
    // sRGB primaries to XYZ, relative to the D65 white.
    const double x = (0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b) / 0.95047;
    const double y = 0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b;
    const double z = (0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

}  // namespace

std::array<float, 2 * eye_blur_radius + 1> eye_blur_weights()
{
    std::array<float, 2 * eye_blur_radius + 1> w{};
    float total = 0.0f;
    for (int i = -eye_blur_radius; i <= eye_blur_radius; ++i) {
        w[static_cast<std::size_t>(i + eye_blur_radius)] = std::exp(-0.5f * static_cast<float>(i * i));
        total += w[static_cast<std::size_t>(i + eye_blur_radius)];
    }
    for (float& x : w) x /= total;
    return w;
}

double ciede2000(const LinearRgb& a, const LinearRgb& b)
{
    const cmsCIELab lab_a = cielab(a), lab_b = cielab(b);
    return cmsCIE2000DeltaE(&lab_a, &lab_b, 1.0, 1.0, 1.0);
}

double mean_blurred_ciede2000(const SourceFrame& a, const SourceFrame& b)
{
    const std::vector<LinearRgb> blurred_a = blurred_linear(a), blurred_b = blurred_linear(b);
    double total = 0.0;
    for (std::size_t i = 0; i < blurred_a.size(); ++i) total += ciede2000(blurred_a[i], blurred_b[i]);
    return blurred_a.empty() ? 0.0 : total / static_cast<double>(blurred_a.size());
}
