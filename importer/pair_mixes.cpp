#include "pair_mixes.h"

#include <algorithm>
#include <cmath>

#include "colour_level.h"
#include "picture_distance.h"

namespace {

float dot(const Lab& x, const Lab& y) { return x.l * y.l + x.a * y.a + x.b * y.b; }
Lab difference(const Lab& x, const Lab& y) { return {x.l - y.l, x.a - y.a, x.b - y.b}; }

float distance_from_segment(const Lab& p, const Lab& origin, const Lab& direction, float length2)
{
    const Lab q = difference(p, origin);
    const float along = std::clamp(dot(q, direction) / length2, 0.0f, 1.0f);
    const Lab off{q.l - along * direction.l, q.a - along * direction.a, q.b - along * direction.b};
    return std::sqrt(dot(off, off));
}

// Where the ordered pattern of each level shows the second colour, blurred
// as the eye blurs it, at each of the tile's 16 places: 0 where only the
// first colour is seen, 1 where only the second. The same for every pair.
using BlurredTiles = std::array<std::array<float, 16>, mix_levels>;

BlurredTiles blurred_patterns()
{
    const auto weights = eye_blur_weights();
    BlurredTiles tiles{};
    for (int k = 0; k < mix_levels; ++k)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                float sum = 0.0f;
                for (int j = -eye_blur_radius; j <= eye_blur_radius; ++j)
                    for (int i = -eye_blur_radius; i <= eye_blur_radius; ++i)
                        if (ordered_threshold[(y + j) & 3][(x + i) & 3] < k)
                            sum += weights[static_cast<std::size_t>(j + eye_blur_radius)] *
                                   weights[static_cast<std::size_t>(i + eye_blur_radius)];
                tiles[static_cast<std::size_t>(k)][static_cast<std::size_t>(y * 4 + x)] = sum;
            }
    return tiles;
}

LinearRgb between(const LinearRgb& a, const LinearRgb& b, float t)
{
    const float u = 1.0f - t;
    return {u * a.r + t * b.r, u * a.g + t * b.g, u * a.b + t * b.b};
}

PairMix make_mix(const PairMixTable& table, const BlurredTiles& tiles, int first, int second, MixRule rule)
{
    PairMix mix;
    mix.first = static_cast<std::uint8_t>(first);
    mix.second = static_cast<std::uint8_t>(second);
    mix.origin = table.colour[static_cast<std::size_t>(first)];
    if (first == second) {
        mix.level_count = 1;
        mix.level[0] = 0;
        mix.seen_l[0] = mix.origin.l;
        mix.seen_a[0] = mix.origin.a;
        mix.seen_b[0] = mix.origin.b;
        return mix;
    }
    const Lab end = table.colour[static_cast<std::size_t>(second)];
    mix.direction = difference(end, mix.origin);
    mix.direction_length2 = dot(mix.direction, mix.direction);
    const int step = rule == MixRule::plain ? 16 : 1;
    const LinearRgb& a = table.linear[static_cast<std::size_t>(first)];
    const LinearRgb& b = table.linear[static_cast<std::size_t>(second)];
    int count = 0;
    for (int k = 0; k < mix_levels; k += step) {
        const float t = static_cast<float>(k) / 16.0f;
        const auto at = static_cast<std::size_t>(count++);
        mix.level[at] = static_cast<std::uint8_t>(k);
        // (1 − t)a + tb gives the pair's own colours exactly at both ends.
        const Lab seen = linear_to_oklab(between(a, b, t));
        mix.seen_l[at] = seen.l;
        mix.seen_a[at] = seen.a;
        mix.seen_b[at] = seen.b;
        // The mean squared distance from the even colour to what the eye sees
        // across the tile: next to nothing for the 2 × 2 patterns, a visible
        // dot pattern for the sparse levels of distant colours, which then
        // win only where no closer colours come near. Both ends show one
        // colour everywhere and cost exactly nothing.
        float pattern = 0.0f;
        if (k > 0 && k < 16)
            for (float v : tiles[static_cast<std::size_t>(k)])
                pattern += squared_distance(linear_to_oklab(between(a, b, v)), seen);
        mix.penalty[at] = pattern / 16.0f;
        mix.bend = std::max(mix.bend, distance_from_segment(seen, mix.origin, mix.direction, mix.direction_length2));
    }
    mix.level_count = count;
    return mix;
}

}  // namespace

std::array<std::uint8_t, 3> shown_rgb(const Palette16& palette, int colour)
{
    return {colour_level_to_byte(palette_red(palette, colour)), colour_level_to_byte(palette_green(palette, colour)),
            colour_level_to_byte(palette_blue(palette, colour))};
}

PairMixTable build_pair_mix_table(const Palette16& palette, const SrgbDecoder& decoder, MixRule rule)
{
    return build_pair_mix_table(palette, decoder, rule, [](int, int) { return true; });
}

PairMixTable build_pair_mix_table(const Palette16& palette, const SrgbDecoder& decoder, MixRule rule,
                                  const std::function<bool(int first, int second)>& keep)
{
    PairMixTable table;
    for (int c = 0; c < 16; ++c) {
        const auto rgb = shown_rgb(palette, c);
        table.linear[static_cast<std::size_t>(c)] = decoder.linear(rgb.data());
        table.colour[static_cast<std::size_t>(c)] = decoder.oklab(rgb.data());
    }
    const BlurredTiles tiles = blurred_patterns();
    for (int c = 1; c < 16; ++c)
        if (keep(c, c)) table.mixes.push_back(make_mix(table, tiles, c, c, rule));
    for (int a = 1; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b)
            if (keep(a, b)) table.mixes.push_back(make_mix(table, tiles, a, b, rule));
    return table;
}
