#include "pair_mixes.h"

#include <algorithm>
#include <cmath>

#include "colour_level.h"

namespace {

// Pairs farther apart than this (OKLab × 100) mix only in the fine-grained
// 2 × 2 patterns that blur into an even colour; the sparse dots of the other
// levels would show as noise.
constexpr float fine_mix_distance = 30.0f;
// How much a mix costs for its visible pattern, per unit of t(1 − t)|a − b|².
constexpr float pattern_weight = 0.02f;

float dot(const Lab& x, const Lab& y) { return x.l * y.l + x.a * y.a + x.b * y.b; }
Lab difference(const Lab& x, const Lab& y) { return {x.l - y.l, x.a - y.a, x.b - y.b}; }

float distance_from_segment(const Lab& p, const Lab& origin, const Lab& direction, float length2)
{
    const Lab q = difference(p, origin);
    const float along = std::clamp(dot(q, direction) / length2, 0.0f, 1.0f);
    const Lab off{q.l - along * direction.l, q.a - along * direction.a, q.b - along * direction.b};
    return std::sqrt(dot(off, off));
}

PairMix make_mix(const PairMixTable& table, int first, int second, MixRule rule)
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
    const int step = rule == MixRule::plain ? 16 : std::sqrt(mix.direction_length2) > fine_mix_distance ? 4 : 1;
    const LinearRgb& a = table.linear[static_cast<std::size_t>(first)];
    const LinearRgb& b = table.linear[static_cast<std::size_t>(second)];
    int count = 0;
    for (int k = 0; k < mix_levels; k += step) {
        const float t = static_cast<float>(k) / 16.0f;
        const auto at = static_cast<std::size_t>(count++);
        mix.level[at] = static_cast<std::uint8_t>(k);
        // (1 − t)a + tb gives the pair's own colours exactly at both ends.
        const float u = 1.0f - t;
        const Lab seen = linear_to_oklab({u * a.r + t * b.r, u * a.g + t * b.g, u * a.b + t * b.b});
        mix.seen_l[at] = seen.l;
        mix.seen_a[at] = seen.a;
        mix.seen_b[at] = seen.b;
        mix.penalty[at] = pattern_weight * t * u * mix.direction_length2;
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
    PairMixTable table;
    for (int c = 0; c < 16; ++c) {
        const auto rgb = shown_rgb(palette, c);
        table.linear[static_cast<std::size_t>(c)] = decoder.linear(rgb.data());
        table.colour[static_cast<std::size_t>(c)] = decoder.oklab(rgb.data());
    }
    for (int c = 1; c < 16; ++c) table.mixes.push_back(make_mix(table, c, c, rule));
    for (int a = 1; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b) table.mixes.push_back(make_mix(table, a, b, rule));
    return table;
}
