#include "pattern_refiner.h"

#include <algorithm>

#include "band_workers.h"
#include "picture_distance.h"

namespace {

// Swapping a pixel's colour by d changes the blurred error e by g d around
// it (g the blur). With the error weighed as Σ eᵀ M e, and M taken as the
// swapped pixel's own over the blur's reach, the weighed error changes by
//   2 (M d) · (g ⋆ e) + c (M d) · d,   c = Σ g²,
// where g ⋆ e, the error blurred twice, is held for every pixel and kept up
// to date as pixels swap.
constexpr int reach = 2 * eye_blur_radius;  // of the blur applied twice
using TwiceWeights = std::array<float, 2 * reach + 1>;

TwiceWeights twice_blur_weights()
{
    const auto once = eye_blur_weights();
    TwiceWeights twice{};
    for (int i = -eye_blur_radius; i <= eye_blur_radius; ++i)
        for (int j = -eye_blur_radius; j <= eye_blur_radius; ++j)
            twice[static_cast<std::size_t>(i + j + reach)] +=
                once[static_cast<std::size_t>(i + eye_blur_radius)] * once[static_cast<std::size_t>(j + eye_blur_radius)];
    return twice;
}

const TwiceWeights twice_weights = twice_blur_weights();

// c = Σ g² over the two-dimensional blur.
float blur_energy()
{
    float line = 0.0f;
    for (const float w : eye_blur_weights()) line += w * w;
    return line * line;
}

const float swap_energy = blur_energy();

float dot(const LinearRgb& x, const LinearRgb& y) { return x.r * y.r + x.g * y.g + x.b * y.b; }

// A block row's swaps change the twice-blurred error from reach lines above
// it to reach lines below it; block rows this many apart never touch each
// other's, so they are searched at the same time.
constexpr int block_row_phases = 3;
static_assert(8 * block_row_phases >= 8 + 2 * reach, "the phases' reaches must not meet");

}  // namespace

PatternRefiner::PatternRefiner(const std::array<LinearRgb, 16>& colours) : colours_(colours) {}

void PatternRefiner::prepare(const SourceFrame& frame, const std::vector<RowPattern>& rows, int threads)
{
    width_ = frame.width;
    height_ = frame.height;
    const auto pixels = static_cast<std::size_t>(width_ * height_);
    metric_.resize(pixels);
    twice_blurred_.resize(pixels);
    std::vector<LinearRgb> across(pixels);
    const SrgbDecoder decoder;
    const int columns = width_ / 8;
    const int block_rows = height_ / 8;
    // The screen's difference from the source, blurred across (the edges
    // see nothing beyond them, as the swaps' changes do not reach past them).
    for_each_band(block_rows, threads, [&](int band) {
        std::vector<LinearRgb> difference(static_cast<std::size_t>(width_));
        for (int y = band * 8; y < band * 8 + 8; ++y) {
            for (int x = 0; x < width_; ++x) {
                const auto at = static_cast<std::size_t>(y * width_ + x);
                const LinearRgb source = decoder.linear(&frame.rgb[at * 3]);
                metric_[at] = oklab_metric_at(source);
                const RowPattern& row = rows[static_cast<std::size_t>(y * columns + x / 8)];
                const LinearRgb& shown = colours_[(row.bits >> (7 - (x & 7)) & 1) != 0 ? row.second : row.first];
                difference[static_cast<std::size_t>(x)] = {shown.r - source.r, shown.g - source.g, shown.b - source.b};
            }
            for (int x = 0; x < width_; ++x) {
                LinearRgb sum;
                for (int i = std::max(-reach, -x); i <= std::min(reach, width_ - 1 - x); ++i) {
                    const float w = twice_weights[static_cast<std::size_t>(i + reach)];
                    const LinearRgb& d = difference[static_cast<std::size_t>(x + i)];
                    sum = {sum.r + w * d.r, sum.g + w * d.g, sum.b + w * d.b};
                }
                across[static_cast<std::size_t>(y * width_ + x)] = sum;
            }
        }
    });
    // … and then down.
    for_each_band(block_rows, threads, [&](int band) {
        for (int y = band * 8; y < band * 8 + 8; ++y)
            for (int x = 0; x < width_; ++x) {
                LinearRgb sum;
                for (int j = std::max(-reach, -y); j <= std::min(reach, height_ - 1 - y); ++j) {
                    const float w = twice_weights[static_cast<std::size_t>(j + reach)];
                    const LinearRgb& d = across[static_cast<std::size_t>((y + j) * width_ + x)];
                    sum = {sum.r + w * d.r, sum.g + w * d.g, sum.b + w * d.b};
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
            const LinearRgb d{to.r - from.r, to.g - from.g, to.b - from.b};
            const auto at = static_cast<std::size_t>(y * width_ + x);
            const LinearRgb md = metric_[at].times(d);
            if (2.0f * dot(md, twice_blurred_[at]) + swap_energy * dot(md, d) >= -margin) continue;
            row.bits = static_cast<std::uint8_t>(row.bits ^ bit);
            swapped = true;
            for (int j = std::max(-reach, -y); j <= std::min(reach, height_ - 1 - y); ++j) {
                const float wj = twice_weights[static_cast<std::size_t>(j + reach)];
                LinearRgb* line = &twice_blurred_[static_cast<std::size_t>((y + j) * width_)];
                for (int i = std::max(-reach, -x); i <= std::min(reach, width_ - 1 - x); ++i) {
                    const float w = wj * twice_weights[static_cast<std::size_t>(i + reach)];
                    LinearRgb& e = line[x + i];
                    e = {e.r + w * d.r, e.g + w * d.g, e.b + w * d.b};
                }
            }
        }
    return swapped;
}

void PatternRefiner::refine(const SourceFrame& frame, std::vector<RowPattern>& rows, float margin, int threads)
{
    // Until a pass swaps nothing, so that a picture met again is left as it
    // is; the passes after the first two swap few pixels.
    constexpr int most_passes = 8;
    prepare(frame, rows, threads);
    const int block_rows = height_ / 8;
    std::vector<char> swapped(static_cast<std::size_t>(block_rows));
    for (int pass = 0; pass < most_passes; ++pass) {
        std::fill(swapped.begin(), swapped.end(), 0);
        for (int phase = 0; phase < block_row_phases; ++phase) {
            const int count = (block_rows - phase + block_row_phases - 1) / block_row_phases;
            for_each_band(count, threads, [&](int k) {
                const int block_row = phase + k * block_row_phases;
                swapped[static_cast<std::size_t>(block_row)] = search_block_row(block_row, rows, margin) ? 1 : 0;
            });
        }
        if (std::find(swapped.begin(), swapped.end(), 1) == swapped.end()) break;
    }
}
