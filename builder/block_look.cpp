#include "block_look.h"

#include <cmath>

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
    BlockLook look;
    for (std::size_t i = 0; i < 4; ++i) {
        const float r = linear_sums[i][0] / 16.0f, g = linear_sums[i][1] / 16.0f, b = linear_sums[i][2] / 16.0f;
        const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
        const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
        const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
        look.cells[i] = {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
                         1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
                         0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
    }
    return look;
}

float look_distance(const BlockLook& a, const BlockLook& b)
{
    float total = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        const float dl = a.cells[i][0] - b.cells[i][0], da = a.cells[i][1] - b.cells[i][1],
                    db = a.cells[i][2] - b.cells[i][2];
        total += std::sqrt(dl * dl + da * da + db * db);
    }
    return 400.0f * total;
}
