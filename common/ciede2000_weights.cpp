#include "ciede2000_weights.h"

#include <cmath>

namespace {

constexpr float pow25_7 = 6103515625.0f;

float seventh(float v)
{
    const float v2 = v * v;
    return v2 * v2 * v2 * v;
}

}  // namespace

float ciede2000_stretch(float chroma)
{
    const float c7 = seventh(chroma);
    return 1.5f - 0.5f * std::sqrt(c7 / (c7 + pow25_7));
}

Ciede2000Weights ciede2000_weights(float lightness, float chroma, float ch, float sh)
{
    // T from the hue's multiples.
    const float c2 = ch * ch - sh * sh, s2 = 2.0f * sh * ch;
    const float c3 = ch * (4.0f * ch * ch - 3.0f), s3 = sh * (3.0f - 4.0f * sh * sh);
    const float c4 = c2 * c2 - s2 * s2, s4 = 2.0f * s2 * c2;
    constexpr float cos30 = 0.8660254f, sin30 = 0.5f, cos6 = 0.9945219f, sin6 = 0.1045285f, cos63 = 0.4539905f,
                    sin63 = 0.8910065f;
    const float t = 1.0f - 0.17f * (ch * cos30 + sh * sin30) + 0.24f * c2 + 0.32f * (c3 * cos6 - s3 * sin6) -
                    0.20f * (c4 * cos63 + s4 * sin63);
    const float l50 = (lightness - 50.0f) * (lightness - 50.0f);
    Ciede2000Weights w;
    w.lightness = 1.0f + 0.015f * l50 / std::sqrt(20.0f + l50);
    w.chroma = 1.0f + 0.045f * chroma;
    w.hue = 1.0f + 0.015f * chroma * t;
    // The rotation matters only for blues near 275 degrees.
    if (chroma > 0.0f && ch * 0.0871557f - sh * 0.9961947f > 0.0f) {  // within 90 degrees of 275
        float degrees = std::atan2(sh, ch) * 57.29578f;
        if (degrees < 0.0f) degrees += 360.0f;
        const float x = (degrees - 275.0f) / 25.0f;
        const float c7 = seventh(chroma);
        w.rotation = -2.0f * std::sqrt(c7 / (c7 + pow25_7)) * std::sin(60.0f / 57.29578f * std::exp(-x * x));
    }
    return w;
}
