#pragma once
// sRGB bytes to linear light and to OKLab (scaled by 100, so that one unit is
// about one just-noticeable step), the space the quantiser compares colours
// in. Mixing happens in linear light, as the eye and a blur mix pixels.
#include <array>
#include <cstdint>

struct Lab {
    float l = 0.0f, a = 0.0f, b = 0.0f;
};

struct LinearRgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

inline float squared_distance(const Lab& x, const Lab& y)
{
    const float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

// Linear light (each channel 0-1, values a little outside are allowed) to OKLab × 100.
Lab linear_to_oklab(const LinearRgb& c);

// How far small changes of linear light near c move in OKLab × 100: the
// quadratic form d ↦ |J d|², J the conversion's derivative at c, held as
// its six distinct entries. Below the light where CIELAB turns linear the
// derivative stops growing, so black is not infinitely sensitive.
struct LocalMetric {
    float rr = 0.0f, gg = 0.0f, bb = 0.0f, rg = 0.0f, rb = 0.0f, gb = 0.0f;

    LinearRgb times(const LinearRgb& d) const
    {
        return {rr * d.r + rg * d.g + rb * d.b, rg * d.r + gg * d.g + gb * d.b, rb * d.r + gb * d.g + bb * d.b};
    }
};
LocalMetric oklab_metric_at(const LinearRgb& c);

// The sRGB transfer curve as a 256-entry table.
class SrgbDecoder {
public:
    SrgbDecoder();
    float linear(std::uint8_t value) const { return table_[value]; }
    LinearRgb linear(const std::uint8_t* rgb) const { return {table_[rgb[0]], table_[rgb[1]], table_[rgb[2]]}; }
    Lab oklab(const std::uint8_t* rgb) const { return linear_to_oklab(linear(rgb)); }

private:
    std::array<float, 256> table_;
};
