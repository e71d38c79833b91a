#include "pattern_refiner.h"

#include <algorithm>
#include <atomic>
#include <barrier>

#include "band_workers.h"
#include "picture_distance.h"

namespace {

// Swapping a pixel's colour by d (u = its slope times d in OKLab) changes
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

}  // namespace

PatternRefiner::PatternRefiner(const std::array<LinearRgb, 16>& colours)
    : colours_(colours), twice_weights_(twice_blur_weights()), swap_energy_(blur_energy())
{
}

void PatternRefiner::prepare(const SourceFrame& frame, const std::vector<RowPattern>& rows, int threads)
{
    width_ = frame.width;
    height_ = frame.height;
    const auto pixels = static_cast<std::size_t>(width_ * height_);
    slope_.resize(pixels);
    twice_blurred_.resize(pixels);
    std::vector<Lab> across(pixels);
    const int columns = width_ / 8;
    const int block_rows = height_ / 8;
    // The screen's difference from the source, blurred across (the edges
    // see nothing beyond them, as the swaps' changes do not reach past them).
    for_each_band(block_rows, threads, [&](int band) {
        std::vector<Lab> difference(static_cast<std::size_t>(width_));
        for (int y = band * 8; y < band * 8 + 8; ++y) {
            for (int x = 0; x < width_; ++x) {
                const auto at = static_cast<std::size_t>(y * width_ + x);
                const LinearRgb source = decoder_.linear(&frame.rgb[at * 3]);
                slope_[at] = perceptual_slope_at(source);
                const RowPattern& row = rows[static_cast<std::size_t>(y * columns + x / 8)];
                const LinearRgb& shown = colours_[(row.bits >> (7 - (x & 7)) & 1) != 0 ? row.second : row.first];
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
    for_each_band(block_rows, threads, [&](int band) {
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
    return swapped;
}

void PatternRefiner::refine(const SourceFrame& frame, std::vector<RowPattern>& rows, float margin, int threads)
{
    // Until a pass swaps nothing, so that a picture met again is left as it
    // is; the passes after the first few swap few pixels, and the limit only
    // guards the time.
    constexpr int most_passes = 16;
    prepare(frame, rows, threads);
    const int block_rows = height_ / 8;
    const auto count_in = [&](int phase) { return (block_rows - phase + block_row_phases - 1) / block_row_phases; };
    // One team for all the passes: the phases follow each other at a barrier,
    // whose last arrival moves on to the next phase.
    const int team = std::clamp(std::min(threads, count_in(0)), 1, 64);
    std::atomic<int> next{0};
    std::atomic<bool> swapped{false};
    int pass = 0, phase = 0;
    bool done = false;
    std::barrier phase_end(team, [&]() noexcept {
        next = 0;
        if (++phase < block_row_phases) return;
        phase = 0;
        done = !swapped || ++pass == most_passes;
        swapped = false;
    });
    for_each_band(team, team, [&](int) {
        while (!done) {
            for (int k = next++; k < count_in(phase); k = next++)
                if (search_block_row(phase + k * block_row_phases, rows, margin)) swapped = true;
            phase_end.arrive_and_wait();
        }
    });
}
