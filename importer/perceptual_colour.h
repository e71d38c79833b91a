#pragma once
// sRGB bytes to linear light and to OKLab, the space the quantiser compares
// colours in: scaled by 100, so that one unit of lightness is about one
// just-noticeable step, and the colour axes a and b by 1.5 times that. The
// pictures are judged by CIEDE2000, which counts a change of hue or chroma
// in the muted colours of most footage that much more than plain OKLab does
// against lightness. Mixing happens in linear light, as the eye and a blur
// mix pixels.
#include <array>
#include <cstdint>

inline constexpr float colour_axis_weight = 1.5f;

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

// Linear light (each channel 0-1, values a little outside are allowed) to weighted OKLab.
Lab linear_to_oklab(const LinearRgb& c);

// How a small change of linear light near c is seen, as a vector whose
// length is the change's CIEDE2000 there: CIELAB's derivative at c, a
// stretched as CIEDE2000 stretches it, then lightness, chroma and hue each
// over their weights at c, the blue region's rotation folded in. (The
// pictures are judged by CIEDE2000, whose weights change with lightness,
// chroma and hue far more than plain OKLab's distances do.) The l, a and b
// of the vector are lightness, chroma and hue, not OKLab's.
struct LocalSlope {
    float m[3][3] = {};  // [l, a, b][red, green, blue]

    Lab times(const LinearRgb& d) const
    {
        return {m[0][0] * d.r + m[0][1] * d.g + m[0][2] * d.b, m[1][0] * d.r + m[1][1] * d.g + m[1][2] * d.b,
                m[2][0] * d.r + m[2][1] * d.g + m[2][2] * d.b};
    }
};
LocalSlope ciede2000_slope_at(const LinearRgb& c);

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
