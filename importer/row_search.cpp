#include "row_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

Float4 splat(float x) { return Float4{x, x, x, x}; }

Float4 select(Int4 mask, Float4 yes, Float4 no)
{
    return reinterpret_cast<Float4>((reinterpret_cast<Int4>(yes) & mask) | (reinterpret_cast<Int4>(no) & ~mask));
}

Float4 max0(Float4 x) { return select(x > splat(0.0f), x, splat(0.0f)); }

float sum8(Float4 x, Float4 y)
{
    const Float4 s = x + y;
    return (s[0] + s[1]) + (s[2] + s[3]);
}

struct Moments {
    Float4 sl, sa, sb, squares;      // Σ p, Σ |p|², each in all four lanes
    Float4 ll, aa, bb, la, lb, ab;   // Σ p pᵀ
};

Moments row_moments(const RowPixels& p)
{
    const auto all = [](Float4 x, Float4 y) { return splat(sum8(x, y)); };
    Moments m;
    m.sl = all(p.l[0], p.l[1]);
    m.sa = all(p.a[0], p.a[1]);
    m.sb = all(p.b[0], p.b[1]);
    m.ll = all(p.l[0] * p.l[0], p.l[1] * p.l[1]);
    m.aa = all(p.a[0] * p.a[0], p.a[1] * p.a[1]);
    m.bb = all(p.b[0] * p.b[0], p.b[1] * p.b[1]);
    m.la = all(p.l[0] * p.a[0], p.l[1] * p.a[1]);
    m.lb = all(p.l[0] * p.b[0], p.l[1] * p.b[1]);
    m.ab = all(p.a[0] * p.b[0], p.a[1] * p.b[1]);
    m.squares = m.ll + m.aa + m.bb;
    return m;
}

// The row's cost with this mix, each pixel at its best level; the levels go to choice.
float row_cost(const PairMix& mix, const RowPixels& p, std::uint8_t* choice)
{
    Float4 best[2] = {splat(std::numeric_limits<float>::max()), splat(std::numeric_limits<float>::max())};
    Int4 which[2] = {};
    for (int k = 0; k < mix.level_count; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const Float4 sl = splat(mix.seen_l[at]), sa = splat(mix.seen_a[at]), sb = splat(mix.seen_b[at]);
        const Float4 penalty = splat(mix.penalty[at]);
        const Int4 level = {k, k, k, k};
        for (int v = 0; v < 2; ++v) {
            const Float4 dl = p.l[v] - sl, da = p.a[v] - sa, db = p.b[v] - sb;
            const Float4 e = dl * dl + da * da + db * db + penalty;
            const Int4 better = e < best[v];
            best[v] = select(better, e, best[v]);
            which[v] = (level & better) | (which[v] & ~better);
        }
    }
    for (int i = 0; i < 8; ++i) choice[i] = static_cast<std::uint8_t>(which[i >> 2][i & 3]);
    return sum8(best[0], best[1]);
}

// The second, tighter lower bound: each pixel's distance from the segment,
// less the bend.
float segment_bound(const PairMix& mix, const RowPixels& p)
{
    const Float4 inverse = splat(1.0f / mix.direction_length2);
    const Float4 ol = splat(mix.origin.l), oa = splat(mix.origin.a), ob = splat(mix.origin.b);
    const Float4 dl = splat(mix.direction.l), da = splat(mix.direction.a), db = splat(mix.direction.b);
    Float4 off[2];
    for (int v = 0; v < 2; ++v) {
        const Float4 ql = p.l[v] - ol, qa = p.a[v] - oa, qb = p.b[v] - ob;
        Float4 t = max0((ql * dl + qa * da + qb * db) * inverse);
        t = select(t > splat(1.0f), splat(1.0f), t);
        const Float4 rl = ql - t * dl, ra = qa - t * da, rb = qb - t * db;
        off[v] = rl * rl + ra * ra + rb * rb;
    }
    if (mix.bend == 0.0f) return sum8(off[0], off[1]);
    float total = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const float d = std::max(0.0f, std::sqrt(off[i >> 2][i & 3]) - mix.bend);
        total += d * d;
    }
    return total;
}

}  // namespace

RowSearch::RowSearch(const PairMixTable& table) : table_(table), count_(static_cast<int>(table.mixes.size()))
{
    for (std::size_t m = 0; m < groups * 4; ++m) {
        const std::size_t g = m / 4;
        const int lane = static_cast<int>(m % 4);
        if (m >= table.mixes.size()) {
            o2_[g][lane] = std::numeric_limits<float>::max() / 64;  // never a candidate
            continue;
        }
        const PairMix& mix = table.mixes[m];
        const Lab &o = mix.origin, &d = mix.direction;
        ol_[g][lane] = o.l, oa_[g][lane] = o.a, ob_[g][lane] = o.b, o2_[g][lane] = o.l * o.l + o.a * o.a + o.b * o.b;
        dl_[g][lane] = d.l, da_[g][lane] = d.a, db_[g][lane] = d.b, od_[g][lane] = o.l * d.l + o.a * d.a + o.b * d.b;
        inverse_length2_[g][lane] = mix.direction_length2 > 0.0f ? 1.0f / mix.direction_length2 : 0.0f;
        dll_[g][lane] = d.l * d.l, daa_[g][lane] = d.a * d.a, dbb_[g][lane] = d.b * d.b;
        dla_[g][lane] = 2.0f * d.l * d.a, dlb_[g][lane] = 2.0f * d.l * d.b, dab_[g][lane] = 2.0f * d.a * d.b;
        bend32_[g][lane] = 32.0f * mix.bend * mix.bend;
        is_pair_[g][lane] = mix.first != mix.second ? -1 : 0;
    }
}

float RowSearch::level_cost(int mix, const RowPixels& p, int pixel, int level) const
{
    const PairMix& m = table_.mixes[static_cast<std::size_t>(mix)];
    const auto k = static_cast<std::size_t>(level);
    const float dl = p.l[pixel >> 2][pixel & 3] - m.seen_l[k], da = p.a[pixel >> 2][pixel & 3] - m.seen_a[k],
                db = p.b[pixel >> 2][pixel & 3] - m.seen_b[k];
    return dl * dl + da * da + db * db + m.penalty[k];
}

RowSearchResult RowSearch::search(const RowPixels& p, int previous) const
{
    // First bound, for all mixes at once from the row's moments: the squared
    // distances from the line through each pair (exact for a single colour).
    const Moments r = row_moments(p);
    std::array<Float4, groups> line;
    const std::size_t used_groups = static_cast<std::size_t>(count_ + 3) / 4;
    Float4 lowest = splat(std::numeric_limits<float>::max());
    for (std::size_t g = 0; g < used_groups; ++g) {
        const Float4 from_origin = r.squares - 2.0f * (ol_[g] * r.sl + oa_[g] * r.sa + ob_[g] * r.sb) + 8.0f * o2_[g];
        const Float4 dcd = dll_[g] * r.ll + daa_[g] * r.aa + dbb_[g] * r.bb + dla_[g] * r.la + dlb_[g] * r.lb +
                           dab_[g] * r.ab;
        const Float4 sd = dl_[g] * r.sl + da_[g] * r.sa + db_[g] * r.sb;
        const Float4 along = dcd - 2.0f * od_[g] * sd + 8.0f * od_[g] * od_[g];
        line[g] = max0(from_origin - along * inverse_length2_[g]);
        lowest = select(line[g] < lowest, line[g], lowest);
    }
    const float least = std::min(std::min(lowest[0], lowest[1]), std::min(lowest[2], lowest[3]));
    int guess = 0;
    while (line[static_cast<std::size_t>(guess) / 4][guess % 4] != least) ++guess;

    RowSearchResult result;
    const Float4 near = splat(least * near_line_ratio + near_line_slack);
    for (std::size_t g = 0; g < used_groups; ++g) {
        const Int4 in = (line[g] <= near) & is_pair_[g];
        for (int lane = 0; lane < 4; ++lane)
            if (in[lane] != 0) result.near_pairs[g / 16] |= std::uint64_t{1} << (g % 16 * 4 + static_cast<std::size_t>(lane));
    }
    RowChoice& best = result.best;
    best.mix = guess;
    best.cost = row_cost(table_.mixes[static_cast<std::size_t>(guess)], p, best.level.data());
    if (previous == guess) result.previous = best;
    // Float rounding in the bounds must not rule out a mix that could win.
    const auto limit = [&best] { return best.cost * 1.0001f + 0.1f; };
    // The bend of the mixes off the line saves at most 2 bend √(8 off) of the
    // line's off: off − 2 bend √(8 off) ≤ b holds when off ≤ b, or else when
    // (off − b)² ≤ 32 bend² off.
    const auto first_bound_passes = [](auto off, auto b, auto bend32) {
        return (off <= b) | ((off - b) * (off - b) <= bend32 * off);
    };
    std::array<std::uint64_t, 2> candidates{};
    const Float4 b = splat(limit());
    for (std::size_t g = 0; g < used_groups; ++g) {
        const Int4 passes = first_bound_passes(line[g], b, bend32_[g]);
        for (int lane = 0; lane < 4; ++lane)
            if (passes[lane] != 0) candidates[g / 16] |= std::uint64_t{1} << (g % 16 * 4 + static_cast<std::size_t>(lane));
    }
    if (previous >= 0) candidates[static_cast<std::size_t>(previous) / 64] |= std::uint64_t{1} << (previous % 64);

    std::array<std::uint8_t, 8> levels;
    for (std::size_t word = 0; word < candidates.size(); ++word)
        for (std::uint64_t bits = candidates[word]; bits != 0; bits &= bits - 1) {
            const int m = static_cast<int>(word * 64) + std::countr_zero(bits);
            if (m == guess || m >= count_) continue;
            const PairMix& mix = table_.mixes[static_cast<std::size_t>(m)];
            if (m != previous) {
                const auto at = static_cast<std::size_t>(m);
                if (!first_bound_passes(line[at / 4][at % 4], limit(), bend32_[at / 4][at % 4])) continue;
                if (mix.direction_length2 > 0.0f && segment_bound(mix, p) > limit()) continue;
            }
            const float cost = row_cost(mix, p, levels.data());
            if (m == previous) result.previous = {m, cost, levels};
            if (cost < best.cost || (cost == best.cost && m < best.mix)) {
                best.mix = m;
                best.cost = cost;
                best.level = levels;
            }
        }
    return result;
}
