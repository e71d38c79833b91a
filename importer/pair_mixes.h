#pragma once
// The colours a SCREEN 2 row can show, as the quantiser weighs them: every
// single colour 1-15 and every pair of them, each with the mixes its ordered
// dither can make. Colour 0 never takes part: it shows the backdrop.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "palette.h"
#include "perceptual_colour.h"

// Mix level k of a pair shows the second colour on k of every 16 pixels of
// the 4 × 4 ordered-dither tile: where the tile's threshold is below k.
constexpr int mix_levels = 17;
constexpr std::uint8_t ordered_threshold[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct PairMix {
    std::uint8_t first = 1;   // shown where the pattern bit is 0 (the colour byte's low nibble)
    std::uint8_t second = 1;  // shown where it is 1 (high nibble); equal to first for a single colour
    // The mixes this pair may use: the colour the eye sees (linear-light
    // average, in OKLab), and as a penalty the pattern it still sees, which
    // grows with how far apart the two colours are and how coarse the mix is.
    // Held component by component, so that a row's 8 pixels are compared
    // with one mix in a few vector instructions.
    int level_count = 1;
    std::array<std::uint8_t, mix_levels> level{};
    std::array<float, mix_levels> seen_l{}, seen_a{}, seen_b{};
    std::array<float, mix_levels> penalty{};
    // The segment from first to second, for quick lower bounds on a row's cost.
    Lab origin;
    Lab direction;
    float direction_length2 = 0.0f;  // 0 for a single colour
    float bend = 0.0f;  // the farthest any allowed mix lies from that segment

    Lab seen(int k) const
    {
        const auto at = static_cast<std::size_t>(k);
        return {seen_l[at], seen_a[at], seen_b[at]};
    }
};

// Which mixes a pair may use.
enum class MixRule {
    plain,       // no mixing: each pixel shows one of the two colours
    dithered,    // all 17 levels, each paying for the pattern that shows through the eye's blur
};

struct PairMixTable {
    std::array<Lab, 16> colour{};  // each palette colour as the screen shows it, in OKLab
    std::array<LinearRgb, 16> linear{};
    std::vector<PairMix> mixes;    // the 15 single colours first, then the 105 pairs
};

PairMixTable build_pair_mix_table(const Palette16& palette, const SrgbDecoder& decoder, MixRule rule);
// Only the mixes whose colours (first ≤ second) keep accepts, in the same order.
PairMixTable build_pair_mix_table(const Palette16& palette, const SrgbDecoder& decoder, MixRule rule,
                                  const std::function<bool(int first, int second)>& keep);

// The RGB bytes the screen shows for a palette colour.
std::array<std::uint8_t, 3> shown_rgb(const Palette16& palette, int colour);
