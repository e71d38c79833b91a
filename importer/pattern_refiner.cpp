#include "pattern_refiner.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "band_workers.h"
#include "picture_distance.h"

namespace {

// Swapping a pixel's colour by d (u = its slope times d) changes
// the blurred error e by g u around it (g the blur), and so Σ |e|² by
//   2 u · (g ⋆ e) + c |u|²,   c = Σ g²,
// where g ⋆ e, the error blurred twice, is held for every pixel and kept up
// to date as pixels swap.
constexpr int reach = PatternRefiner::reach;

PatternRefiner::TwiceWeights twice_blur_weights()
{
    const auto once = eye_blur_weights();
    PatternRefiner::TwiceWeights twice{};
    for (int i = -eye_blur_radius; i <= eye_blur_radius; ++i)
        for (int j = -eye_blur_radius; j <= eye_blur_radius; ++j)
            twice[static_cast<std::size_t>(i + j + reach)] +=
                once[static_cast<std::size_t>(i + eye_blur_radius)] * once[static_cast<std::size_t>(j + eye_blur_radius)];
    return twice;
}

// c = Σ g² over the two-dimensional blur.
float blur_energy()
{
    float line = 0.0f;
    for (const float w : eye_blur_weights()) line += w * w;
    return line * line;
}

float dot(const Lab& x, const Lab& y) { return x.l * y.l + x.a * y.a + x.b * y.b; }

// A block row's swaps change the twice-blurred error from reach lines above
// it to reach lines below it; block rows this many apart never touch each
// other's, so they are searched at the same time.
constexpr int block_row_phases = 3;
static_assert(8 * block_row_phases >= 8 + 2 * reach, "the phases' reaches must not meet");

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));
using Lanes8 = float __attribute__((vector_size(32)));

// Eight pixels' colours or changes through their slopes, component by component.
struct LabLanes {
    Lanes8 l, a, b;
};

// What a row's pixels all showing one colour would change: v, u and first
// in the pair trial's terms.
struct ColourPart {
    LabLanes seen, v, u;
    float first = 0.0f;
};

float sum_of(const Lanes8& x) { return ((x[0] + x[1]) + (x[2] + x[3])) + ((x[4] + x[5]) + (x[6] + x[7])); }

// The least of first + Σ P_i step_i + Σ_{i<j} P_i P_j both_ij over the 256
// patterns P of a row (P_i set where pixel i shows the second colour), and
// that pattern as the row's bits (pixel i at bit 7 − i). The left four
// pixels' sixteen patterns are gone through one by one, the right four's
// sixteen at once, four to a vector. Ties go to the lower pattern. When the
// least is not below beat, the bits returned mean nothing.
std::pair<float, std::uint8_t> best_pattern(float first, const Lanes8& step, const std::array<Lanes8, 8>& both,
                                            float beat)
{
    // Each half's own part, and what the left pixels add to each right
    // pixel, pattern p from p without its lowest pixel t.
    std::array<float, 16> left{}, right{};
    std::array<Lanes, 16> cross{};
    for (unsigned p = 1; p < 16; ++p) {
        const auto t = static_cast<std::size_t>(std::countr_zero(p));
        const unsigned rest = p & (p - 1);
        float l = left[rest] + step[t], r = right[rest] + step[4 + t];
        for (unsigned b = rest; b != 0; b &= b - 1) {
            const auto m = static_cast<std::size_t>(std::countr_zero(b));
            l += both[t][m];
            r += both[4 + t][4 + m];
        }
        left[p] = l;
        right[p] = r;
        cross[p] = cross[rest] + Lanes{both[t][4], both[t][5], both[t][6], both[t][7]};
    }
    // Right pattern r in lane r % 4 of vector r / 4: pixels 4 and 5 vary by
    // lane, 6 and 7 by vector.
    std::array<Lanes, 4> right_lanes;
    for (std::size_t q = 0; q < 4; ++q) right_lanes[q] = Lanes{right[q * 4], right[q * 4 + 1], right[q * 4 + 2], right[q * 4 + 3]};
    const Lanes has4 = {0.0f, 1.0f, 0.0f, 1.0f}, has5 = {0.0f, 0.0f, 1.0f, 1.0f};
    // All 256 values, and the least; which pattern gave it is looked up
    // only when it is wanted.
    std::array<Lanes, 64> values;
    const float most = std::numeric_limits<float>::max();
    Lanes least = {most, most, most, most};
    for (std::size_t l = 0; l < 16; ++l) {
        const Lanes& c = cross[l];
        const Lanes base = has4 * c[0] + has5 * c[1] + (first + left[l]);
        for (std::size_t q = 0; q < 4; ++q) {
            const float pixels67 = ((q & 1) != 0 ? c[2] : 0.0f) + ((q & 2) != 0 ? c[3] : 0.0f);
            const Lanes value = right_lanes[q] + base + pixels67;
            values[l * 4 + q] = value;
            least = value < least ? value : least;
        }
    }
    const float lowest = std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
    if (!(lowest < beat)) return {lowest, 0};
    unsigned pattern = 0;  // left pattern × 16 + right pattern
    while (values[pattern / 4][pattern % 4] != lowest) ++pattern;
    unsigned bits = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (((i < 4 ? pattern >> 4 >> i : pattern >> (i - 4)) & 1) != 0) bits |= 0x80u >> i;
    return {lowest, static_cast<std::uint8_t>(bits)};
}

}  // namespace

PatternRefiner::PatternRefiner(const std::array<LinearRgb, 16>& colours)
    : colours_(colours), twice_weights_(twice_blur_weights()), swap_energy_(blur_energy())
{
}

void PatternRefiner::prepare(const SourceFrame& frame, const std::vector<RowPattern>& rows,
                             const std::vector<RowHistory>& history, BandWorkers& workers)
{
    // A row whose source is as it was keeps its slopes, so that a picture
    // met again meets the same error and is left as it is.
    const bool same_size = frame.width == width_ && frame.height == height_;
    width_ = frame.width;
    height_ = frame.height;
    const auto pixels = static_cast<std::size_t>(width_ * height_);
    slope_.resize(pixels);
    twice_blurred_.resize(pixels);
    std::vector<Lab> across(pixels);
    middle_across_.resize(pixels);
    const int columns = width_ / 8;
    const int block_rows = height_ / 8;
    const auto once = eye_blur_weights();
    const auto shown_at = [&](int x, int y) -> const LinearRgb& {
        const RowPattern& row = rows[static_cast<std::size_t>(y * columns + x / 8)];
        return colours_[(row.bits >> (7 - (x & 7)) & 1) != 0 ? row.second : row.first];
    };
    // Each pixel's slope is CIEDE2000's where the measure will compare the
    // two: between the source and the screen as the eye blurs both. Its
    // weights change fast with chroma and hue, and the palette often leaves
    // the screen far from the source; the measure weighs such a pair at
    // their mean, and a slope taken at the source alone misjudges it.
    // First the two's mean blurred across…
    workers.for_each_band(block_rows, [&](int band) {
        std::vector<LinearRgb> mean(static_cast<std::size_t>(width_));
        for (int y = band * 8; y < band * 8 + 8; ++y) {
            for (int x = 0; x < width_; ++x) {
                const LinearRgb source = decoder_.linear(&frame.rgb[static_cast<std::size_t>(y * width_ + x) * 3]);
                const LinearRgb& shown = shown_at(x, y);
                mean[static_cast<std::size_t>(x)] = {0.5f * (source.r + shown.r), 0.5f * (source.g + shown.g),
                                                     0.5f * (source.b + shown.b)};
            }
            for (int x = 0; x < width_; ++x) {
                LinearRgb sum;
                float weight = 0.0f;
                for (int i = std::max(-eye_blur_radius, -x); i <= std::min(eye_blur_radius, width_ - 1 - x); ++i) {
                    const float w = once[static_cast<std::size_t>(i + eye_blur_radius)];
                    const LinearRgb& v = mean[static_cast<std::size_t>(x + i)];
                    sum = {sum.r + w * v.r, sum.g + w * v.g, sum.b + w * v.b};
                    weight += w;
                }
                middle_across_[static_cast<std::size_t>(y * width_ + x)] = {sum.r / weight, sum.g / weight,
                                                                            sum.b / weight};
            }
        }
    });
    // The screen's difference from the source, blurred across (the edges
    // see nothing beyond them, as the swaps' changes do not reach past them).
    workers.for_each_band(block_rows, [&](int band) {
        std::vector<Lab> difference(static_cast<std::size_t>(width_));
        for (int y = band * 8; y < band * 8 + 8; ++y) {
            for (int x = 0; x < width_; ++x) {
                const auto at = static_cast<std::size_t>(y * width_ + x);
                // … then down, for the slope. The mean is smooth, so each
                // 2 × 2 pixels share the slope of their top left one.
                if (!same_size || history[static_cast<std::size_t>(y * columns + x / 8)] != RowHistory::shown_same_source) {
                    if ((y & 1) != 0) {
                        slope_[at] = slope_[at - static_cast<std::size_t>(width_)];
                    } else if ((x & 1) != 0) {
                        slope_[at] = slope_[at - 1];
                    } else {
                        LinearRgb middle;
                        float weight = 0.0f;
                        for (int j = std::max(-eye_blur_radius, -y); j <= std::min(eye_blur_radius, height_ - 1 - y); ++j) {
                            const float w = once[static_cast<std::size_t>(j + eye_blur_radius)];
                            const LinearRgb& v = middle_across_[static_cast<std::size_t>((y + j) * width_ + x)];
                            middle = {middle.r + w * v.r, middle.g + w * v.g, middle.b + w * v.b};
                            weight += w;
                        }
                        slope_[at] = ciede2000_slope_at({middle.r / weight, middle.g / weight, middle.b / weight});
                    }
                }
                const LinearRgb source = decoder_.linear(&frame.rgb[at * 3]);
                const LinearRgb& shown = shown_at(x, y);
                difference[static_cast<std::size_t>(x)] =
                    slope_[at].times({shown.r - source.r, shown.g - source.g, shown.b - source.b});
            }
            for (int x = 0; x < width_; ++x) {
                Lab sum;
                for (int i = std::max(-reach, -x); i <= std::min(reach, width_ - 1 - x); ++i) {
                    const float w = twice_weights_[static_cast<std::size_t>(i + reach)];
                    const Lab& d = difference[static_cast<std::size_t>(x + i)];
                    sum = {sum.l + w * d.l, sum.a + w * d.a, sum.b + w * d.b};
                }
                across[static_cast<std::size_t>(y * width_ + x)] = sum;
            }
        }
    });
    // … and then down.
    workers.for_each_band(block_rows, [&](int band) {
        for (int y = band * 8; y < band * 8 + 8; ++y)
            for (int x = 0; x < width_; ++x) {
                Lab sum;
                for (int j = std::max(-reach, -y); j <= std::min(reach, height_ - 1 - y); ++j) {
                    const float w = twice_weights_[static_cast<std::size_t>(j + reach)];
                    const Lab& d = across[static_cast<std::size_t>((y + j) * width_ + x)];
                    sum = {sum.l + w * d.l, sum.a + w * d.a, sum.b + w * d.b};
                }
                twice_blurred_[static_cast<std::size_t>(y * width_ + x)] = sum;
            }
    });
}

bool PatternRefiner::search_block_row(int block_row, std::vector<RowPattern>& rows, float margin)
{
    bool swapped = false;
    const int columns = width_ / 8;
    for (int y = block_row * 8; y < block_row * 8 + 8; ++y)
        for (int x = 0; x < width_; ++x) {
            RowPattern& row = rows[static_cast<std::size_t>(y * columns + x / 8)];
            if (row.first == row.second) continue;
            const unsigned bit = 0x80u >> (x & 7);
            const bool second = (row.bits & bit) != 0;
            const LinearRgb& from = colours_[second ? row.second : row.first];
            const LinearRgb& to = colours_[second ? row.first : row.second];
            const auto at = static_cast<std::size_t>(y * width_ + x);
            const Lab u = slope_[at].times({to.r - from.r, to.g - from.g, to.b - from.b});
            if (2.0f * dot(u, twice_blurred_[at]) + swap_energy_ * dot(u, u) >= -margin) continue;
            row.bits = static_cast<std::uint8_t>(row.bits ^ bit);
            swapped = true;
            add_change(x, y, u);
        }
    return swapped;
}

void PatternRefiner::add_change(int x, int y, const Lab& u)
{
    for (int j = std::max(-reach, -y); j <= std::min(reach, height_ - 1 - y); ++j) {
        const float wj = twice_weights_[static_cast<std::size_t>(j + reach)];
        Lab* line = &twice_blurred_[static_cast<std::size_t>((y + j) * width_)];
        for (int i = std::max(-reach, -x); i <= std::min(reach, width_ - 1 - x); ++i) {
            const float w = wj * twice_weights_[static_cast<std::size_t>(i + reach)];
            Lab& e = line[x + i];
            e = {e.l + w * u.l, e.a + w * u.a, e.b + w * u.b};
        }
    }
}

bool PatternRefiner::try_pairs_in_block_row(int block_row, std::vector<RowPattern>& rows,
                                            const std::vector<RowHistory>& history, float row_margin,
                                            const std::vector<NearPairs>& near_pairs)
{
    // When pixel i of a row changes by u_i, Σ |e|² changes by
    //   Σ_i 2 u_i · (g ⋆ e)_i + Σ_ij u_i · u_j k(i − j),
    // k the blur's overlap with itself moved along the line (k(0) = c).
    // apart[j][i] = 2 k(i − j), 0 for i = j.
    const float line_energy = std::sqrt(swap_energy_);
    const auto overlap = [&](int d) {
        return d <= reach ? line_energy * twice_weights_[static_cast<std::size_t>(d + reach)] : 0.0f;
    };
    std::array<Lanes8, 8> apart{};
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            if (i != j) apart[static_cast<std::size_t>(j)][i] = 2.0f * overlap(i > j ? i - j : j - i);
    const float self = overlap(0);

    bool changed = false;
    const int columns = width_ / 8;
    for (int y = block_row * 8; y < block_row * 8 + 8; ++y)
        for (int bx = 0; bx < columns; ++bx) {
            const auto index = static_cast<std::size_t>(y * columns + bx);
            if (history[index] == RowHistory::shown_same_source) continue;
            // The row's own pair, its neighbours' and, when it is fresh, its
            // near ones, each once (in either order: a pair's patterns are
            // the other order's inverted); a single colour is one of any
            // pair's patterns.
            std::array<ColourPair, 5 + most_near_pairs> pairs;
            int count = 0;
            const auto add = [&](std::uint8_t first, std::uint8_t second) {
                if (first == second) return;
                for (int k = 0; k < count; ++k) {
                    const ColourPair& p = pairs[static_cast<std::size_t>(k)];
                    if ((p[0] == first && p[1] == second) || (p[0] == second && p[1] == first)) return;
                }
                pairs[static_cast<std::size_t>(count++)] = {first, second};
            };
            const auto add_row = [&](const RowPattern& r) { add(r.first, r.second); };
            add_row(rows[index]);
            if (y > 0) add_row(rows[index - static_cast<std::size_t>(columns)]);
            if (y + 1 < height_) add_row(rows[index + static_cast<std::size_t>(columns)]);
            if (bx > 0) add_row(rows[index - 1]);
            if (bx + 1 < columns) add_row(rows[index + 1]);
            if (history[index] == RowHistory::fresh && !near_pairs.empty())
                for (const ColourPair& p : near_pairs[index]) {
                    if (p[0] == 0) break;
                    add(p[0], p[1]);
                }
            if (count == 0) continue;

            RowPattern& row = rows[index];
            const auto at = static_cast<std::size_t>(y * width_ + bx * 8);
            std::array<std::uint8_t, 8> now;
            for (std::size_t i = 0; i < 8; ++i) now[i] = (row.bits >> (7 - i) & 1) != 0 ? row.second : row.first;
            Lanes8 el, ea, eb;
            for (std::size_t i = 0; i < 8; ++i) {
                const Lab& e = twice_blurred_[at + i];
                el[i] = e.l, ea[i] = e.a, eb[i] = e.b;
            }
            float best = history[index] == RowHistory::shown ? -row_margin : 0.0f;
            RowPattern chosen = row;
            // Each pixel's slope times each colour the pairs use, and what
            // every pixel showing that colour alone changes, worked out once
            // for all the pairs.
            LabLanes shown;
            for (std::size_t i = 0; i < 8; ++i) {
                const Lab v = slope_[at + i].times(colours_[now[i]]);
                shown.l[i] = v.l, shown.a[i] = v.a, shown.b[i] = v.b;
            }
            std::array<ColourPart, 16> parts;
            std::uint16_t seen_done = 0, part_done = 0;
            const auto seen_as = [&](std::uint8_t colour) -> const LabLanes& {
                LabLanes& seen = parts[colour].seen;
                if ((seen_done >> colour & 1) != 0) return seen;
                seen_done = static_cast<std::uint16_t>(seen_done | 1u << colour);
                for (std::size_t i = 0; i < 8; ++i) {
                    const Lab v = slope_[at + i].times(colours_[colour]);
                    seen.l[i] = v.l, seen.a[i] = v.a, seen.b[i] = v.b;
                }
                return seen;
            };
            const auto part_of = [&](std::uint8_t colour) -> const ColourPart& {
                ColourPart& c = parts[colour];
                if ((part_done >> colour & 1) != 0) return c;
                part_done = static_cast<std::uint16_t>(part_done | 1u << colour);
                seen_as(colour);
                // Pixel i showing this colour instead of what it shows
                // changes by v_i; u_i = Σ_j 2 k(i − j) v_j is what the other
                // pixels' v bring, and first the change of them all.
                c.v = LabLanes{c.seen.l - shown.l, c.seen.a - shown.a, c.seen.b - shown.b};
                c.u = LabLanes{};
                for (std::size_t j = 0; j < 8; ++j) {
                    c.u.l += apart[j] * c.v.l[j];
                    c.u.a += apart[j] * c.v.a[j];
                    c.u.b += apart[j] * c.v.b[j];
                }
                const Lanes8 vv = c.v.l * c.v.l + c.v.a * c.v.a + c.v.b * c.v.b;
                c.first = sum_of(2.0f * (c.v.l * el + c.v.a * ea + c.v.b * eb) + self * vv +
                                 0.5f * (c.v.l * c.u.l + c.v.a * c.u.a + c.v.b * c.u.b));
                return c;
            };
            for (int t = 0; t < count; ++t) {
                const ColourPair& pair = pairs[static_cast<std::size_t>(t)];
                // With the pair's first colour everywhere, pixel i showing
                // its second instead changes by w_i more.
                const ColourPart& to = part_of(pair[0]);
                const LabLanes& other = seen_as(pair[1]);
                const Lanes8 &vl = to.v.l, &va = to.v.a, &vb = to.v.b, &ul = to.u.l, &ua = to.u.a, &ub = to.u.b;
                const float first = to.first;
                const Lanes8 wl = other.l - to.seen.l, wa = other.a - to.seen.a, wb = other.b - to.seen.b;
                // The change as first + Σ P_i step_i + Σ_{i<j} P_i P_j both_ij.
                const Lanes8 step = 2.0f * (wl * el + wa * ea + wb * eb) +
                                    self * (wl * (2.0f * vl + wl) + wa * (2.0f * va + wa) + wb * (2.0f * vb + wb)) +
                                    (wl * ul + wa * ua + wb * ub);
                std::array<Lanes8, 8> both;
                Lanes8 pair_gains{};
                for (std::size_t i = 0; i < 8; ++i) {
                    both[i] = apart[i] * (wl[i] * wl + wa[i] * wa + wb[i] * wb);
                    pair_gains += both[i] < 0.0f ? both[i] : Lanes8{};
                }
                // No pattern beats the best so far when this bound does not:
                // pixel i set adds step_i and half of each both_ij it shares
                // (both_ij is held twice), at least step_i and half of their
                // negative ones.
                const Lanes8 least_added = step + 0.5f * pair_gains;
                if (first + sum_of(least_added < 0.0f ? least_added : Lanes8{}) > best + 0.01f) continue;
                const auto [lowest, bits] = best_pattern(first, step, both, best);
                if (lowest < best) {
                    best = lowest;
                    chosen = {pair[0], pair[1], bits};
                }
            }
            if (chosen.first == row.first && chosen.second == row.second && chosen.bits == row.bits) continue;
            for (std::size_t i = 0; i < 8; ++i) {
                const std::uint8_t next = (chosen.bits >> (7 - i) & 1) != 0 ? chosen.second : chosen.first;
                if (next == now[i]) continue;
                const LinearRgb& to = colours_[next];
                const LinearRgb& from = colours_[now[i]];
                add_change(bx * 8 + static_cast<int>(i), y,
                           slope_[at + i].times({to.r - from.r, to.g - from.g, to.b - from.b}));
            }
            row = chosen;
            changed = true;
        }
    return changed;
}

template <typename Search>
void PatternRefiner::sweep(BandWorkers& workers, int most, const Search& search)
{
    const int block_rows = height_ / 8;
    const auto count_in = [&](int phase) { return (block_rows - phase + block_row_phases - 1) / block_row_phases; };
    // One team for all the sweeps: the phases follow each other at a
    // barrier, whose last arrival moves on to the next phase.
    const int team = std::clamp(std::min(workers.threads(), count_in(0)), 1, 64);
    std::atomic<int> next{0};
    std::atomic<bool> changed{false};
    int pass = 0, phase = 0;
    bool done = false;
    std::barrier phase_end(team, [&]() noexcept {
        next = 0;
        if (++phase < block_row_phases) return;
        phase = 0;
        done = !changed || ++pass == most;
        changed = false;
    });
    // A block row whose last search changed nothing, and beside which
    // nothing has changed since, would change nothing again (the search
    // sees no farther than the block rows beside it): it waits until one of
    // them changes. Steps count the sweep's phases; a block row's neighbours
    // are in other phases, so no two workers touch one entry at once.
    std::vector<int> searched_at(static_cast<std::size_t>(block_rows), -1);
    std::vector<int> changed_at(static_cast<std::size_t>(block_rows), -1);
    // (Beyond the picture's edges nothing changes.)
    const auto unchanged_since = [&](std::size_t r, int step) { return r >= changed_at.size() || changed_at[r] < step; };
    workers.for_each_band(team, [&](int) {
        while (!done) {
            const int step = pass * block_row_phases + phase;
            for (int k = next++; k < count_in(phase); k = next++) {
                const auto r = static_cast<std::size_t>(phase + k * block_row_phases);
                const int last = searched_at[r];
                if (last >= 0 && unchanged_since(r, last) && (r == 0 || unchanged_since(r - 1, last)) &&
                    unchanged_since(r + 1, last))
                    continue;
                searched_at[r] = step;
                if (search(static_cast<int>(r))) {
                    changed_at[r] = step;
                    changed = true;
                }
            }
            phase_end.arrive_and_wait();
        }
    });
}

void PatternRefiner::refine(const SourceFrame& frame, std::vector<RowPattern>& rows,
                            const std::vector<RowHistory>& history, float margin, float row_margin, BandWorkers& workers,
                            bool try_pairs, const std::vector<NearPairs>& near_pairs)
{
    // A few passes of swaps, which do most of the work cheaply; then one
    // sweep of whole rows, for what single swaps cannot reach; then swaps
    // until a pass swaps nothing, so that a picture met again is left as it
    // is (a row whose source is as it was is not tried again). The passes
    // after the first few swap few pixels, and the limit only guards the time.
    constexpr int most_passes = 16;
    prepare(frame, rows, history, workers);
    const auto swaps = [&](int block_row) { return search_block_row(block_row, rows, margin); };
    if (try_pairs) {
        sweep(workers, 2, swaps);
        sweep(workers, 1, [&](int block_row) { return try_pairs_in_block_row(block_row, rows, history, row_margin, near_pairs); });
    }
    sweep(workers, most_passes, swaps);
}
