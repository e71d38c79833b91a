#include "perceptual_colour.h"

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

}  // namespace

Lab linear_to_oklab(const LinearRgb& c)
{
    const float l = fast_cbrt(0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b);
    const float m = fast_cbrt(0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b);
    const float s = fast_cbrt(0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b);
    return {100.0f * (0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s),
            100.0f * (1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s),
            100.0f * (0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s)};
}

SrgbDecoder::SrgbDecoder()
{
    for (std::size_t v = 0; v < 256; ++v) {
        const double x = static_cast<double>(v) / 255.0;
        table_[v] = static_cast<float>(x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
    }
}
