#include "block_look.h"

#include <algorithm>
#include <cmath>

#include "ciede2000_weights.h"
#include "cielab.h"
#include "colour_level.h"

namespace {

float srgb_to_linear(float v)
{
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

BlockLookMaker::BlockLookMaker(const Palette16& palette)
{
    for (int v = 0; v < 256; ++v) linear_[static_cast<std::size_t>(v)] = srgb_to_linear(static_cast<float>(v) / 255.0f);
    for (int c = 0; c < 16; ++c) {
        auto& p = palette_[static_cast<std::size_t>(c)];
        p[0] = linear_[colour_level_to_byte(palette_red(palette, c))];
        p[1] = linear_[colour_level_to_byte(palette_green(palette, c))];
        p[2] = linear_[colour_level_to_byte(palette_blue(palette, c))];
    }
}

BlockLook BlockLookMaker::of_colours(const std::uint8_t* indices) const
{
    std::array<std::array<float, 3>, 4> sums{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const auto& c = palette_[indices[y * 8 + x] & 15u];
            auto& s = sums[static_cast<std::size_t>(y / 4 * 2 + x / 4)];
            s[0] += c[0];
            s[1] += c[1];
            s[2] += c[2];
        }
    return finish(sums);
}

BlockLook BlockLookMaker::of_bitmap(const RgbFrame& frame, std::int32_t bx, std::int32_t by) const
{
    std::array<std::array<float, 3>, 4> sums{};
    for (int y = 0; y < 8; ++y) {
        const std::uint8_t* p = &frame.rows[static_cast<std::size_t>(by * 8 + y)][static_cast<std::size_t>(bx * 24)];
        for (int x = 0; x < 8; ++x, p += 3) {
            auto& s = sums[static_cast<std::size_t>(y / 4 * 2 + x / 4)];
            s[0] += linear_[p[2]];
            s[1] += linear_[p[1]];
            s[2] += linear_[p[0]];
        }
    }
    return finish(sums);
}

BlockLook BlockLookMaker::finish(const std::array<std::array<float, 3>, 4>& linear_sums) const
{
    // Each cell's mean in CIELAB, as CIEDE2000 takes it.
    BlockLook look;
    for (std::size_t i = 0; i < 4; ++i)
        look.cells[i] = linear_to_cielab(linear_sums[i][0] / 16.0f, linear_sums[i][1] / 16.0f, linear_sums[i][2] / 16.0f);
    return look;
}

namespace {

// CIEDE2000 between two CIELAB colours, with the hues as unit vectors
// instead of angles: their mean direction is that of the vectors' sum (which
// takes the shorter way round, as the formula does).
float ciede2000(const std::array<float, 3>& p, const std::array<float, 3>& q)
{
    const float stretch = ciede2000_stretch(
        0.5f * (std::sqrt(p[1] * p[1] + p[2] * p[2]) + std::sqrt(q[1] * q[1] + q[2] * q[2])));
    const float a1 = stretch * p[1], a2 = stretch * q[1];
    const float c1 = std::sqrt(a1 * a1 + p[2] * p[2]), c2 = std::sqrt(a2 * a2 + q[2] * q[2]);
    float dh = 0.0f, ch = 1.0f, sh = 0.0f;  // ΔH', and the mean hue's cosine and sine
    if (c1 > 0.0f && c2 > 0.0f) {
        const float x1 = a1 / c1, y1 = p[2] / c1, x2 = a2 / c2, y2 = q[2] / c2;
        // 2 sin(Δh / 2) is the chord between the two directions, its sign the turn's.
        const float chord = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
        dh = std::sqrt(c1 * c2) * (x1 * y2 - y1 * x2 < 0.0f ? -chord : chord);
        const float sx = x1 + x2, sy = y1 + y2, length = std::sqrt(sx * sx + sy * sy);
        if (length > 1e-6f) {
            ch = sx / length;
            sh = sy / length;
        } else {  // opposite hues: either mean is as good
            ch = -y1;
            sh = x1;
        }
    } else if (c1 > 0.0f || c2 > 0.0f) {  // one grey: the other's hue
        const float c = c1 > 0.0f ? c1 : c2;
        ch = (c1 > 0.0f ? a1 : a2) / c;
        sh = (c1 > 0.0f ? p[2] : q[2]) / c;
    }
    const Ciede2000Weights w = ciede2000_weights(0.5f * (p[0] + q[0]), 0.5f * (c1 + c2), ch, sh);
    const float tl = (q[0] - p[0]) / w.lightness, tc = (c2 - c1) / w.chroma, th = dh / w.hue;
    return std::sqrt(std::max(0.0f, tl * tl + tc * tc + th * th + w.rotation * tc * th));
}

}  // namespace

float look_distance(const BlockLook& a, const BlockLook& b)
{
    // 4 a cell for one CIEDE2000 unit, about a just noticeable step: 16 for
    // a block that far off everywhere.
    float total = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) total += ciede2000(a.cells[i], b.cells[i]);
    return 4.0f * total;
}
