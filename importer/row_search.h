#pragma once
// The search for one 8 × 1 row: the single colour or pair, and each pixel's
// mix level, that show the row's 8 pixels best. Exhaustive over all mixes,
// made fast by two lower bounds that rule most of them out before their
// exact cost is worked out. Written with four-float vectors (GCC and Clang
// vector extensions), which the compilers do not find on their own here.
#include <array>
#include <cstdint>

#include "pair_mixes.h"
#include "perceptual_colour.h"

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

// The row's pixels in OKLab, component by component, four to a vector.
struct RowPixels {
    Float4 l[2], a[2], b[2];

    void set(int i, const Lab& c)
    {
        l[i >> 2][i & 3] = c.l;
        a[i >> 2][i & 3] = c.a;
        b[i >> 2][i & 3] = c.b;
    }
};

struct RowChoice {
    int mix = 0;        // index into the mix table
    float cost = 0.0f;  // Σ over the pixels of the squared distance to the mix level seen, plus its penalty
    std::array<std::uint8_t, 8> level{};  // per pixel, index into the mix's levels
};

struct RowSearchResult {
    RowChoice best;
    RowChoice previous;  // the previous mix at its best levels, when one was given
    // Bit m set: mix m is a pair whose line passes near the row's pixels
    // (within near_line_ratio of the nearest line, plus a little): the
    // pairs worth trying under the eye's blur, where a pair of colours
    // farther apart can dither what the nearest pair cannot.
    std::array<std::uint64_t, 2> near_pairs{};
};

class RowSearch {
public:
    explicit RowSearch(const PairMixTable& table);

    // previous is a mix index or -1; its cost is always worked out. Ties go
    // to the lower mix index.
    RowSearchResult search(const RowPixels& pixels, int previous) const;

    // The cost of one pixel of the row at one level of a mix.
    float level_cost(int mix, const RowPixels& pixels, int pixel, int level) const;

    const PairMixTable& table() const { return table_; }

    static constexpr float near_line_ratio = 3.0f;
    static constexpr float near_line_slack = 0.005f;  // squared OKLab over the row's 8 pixels

private:
    static constexpr std::size_t groups = 32;  // of four mixes; room for 128
    const PairMixTable& table_;
    int count_ = 0;
    // Per mix: origin o, |o|², direction d, o·d, 1/|d|², d dᵀ (off-diagonal
    // doubled), and 32 bend², what the first bound's test needs of the bend.
    std::array<Float4, groups> ol_{}, oa_{}, ob_{}, o2_{}, dl_{}, da_{}, db_{}, od_{}, inverse_length2_{};
    std::array<Float4, groups> dll_{}, daa_{}, dbb_{}, dla_{}, dlb_{}, dab_{}, bend32_{};
    std::array<Int4, groups> is_pair_{};  // all ones for a mix of two colours
};
