#include "picture_quantiser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "band_workers.h"
#include "pair_mixes.h"
#include "pattern_refiner.h"
#include "perceptual_colour.h"
#include "row_search.h"

namespace {

// A row keeps its previous colours while they cost at most this much more
// than the best (squared OKLab × 100 distances summed over the 8 pixels): a
// little more than what noise of a few levels moves the costs by.
constexpr float hold_row_relative = 0.15f;
constexpr float hold_row_absolute = 24.0f;
// A pixel keeps its previous mix level while it costs at most hold_pixel
// more than its best one, plus what moving hold_pixel_move units (OKLab × 100)
// changes the cost by between two neighbouring levels.
constexpr float hold_pixel = 6.0f;
constexpr float hold_pixel_move = 1.5f;
// Under error diffusion a row keeps its pattern while it costs at most this
// much more than the new one. Wider than for rows, as each pixel shows one
// of two colours and errors run on from row to row.
constexpr float hold_pattern_relative = 0.3f;
constexpr float hold_pattern_absolute = 100.0f;

// The ordered pattern's last step swaps a pixel's colour only when that
// lowers the weighed blurred error by more than this: about what noise of a
// level or two moves it by (in CIEDE2000, which counts the chroma of muted
// colours more than OKLab), so a still picture keeps its pixels.
constexpr float refine_margin = 40.0f;
// A row shown last time takes another of its own or its neighbours' pairs,
// or another pattern of all its pixels at once, only when that lowers the
// error by more than this: such a change moves several pixels, and noise
// would otherwise move them back and forth.
constexpr float row_trial_margin = 80.0f;

// Diffusion splits the picture into this many bands, each diffused on its
// own, whatever the thread count, so that the picture never depends on it.
constexpr int diffusion_bands = 2;

struct RowMemory {
    std::int16_t mix = -1;                // index into the mix table, -1 for none yet
    std::array<std::uint8_t, 8> level{};  // per pixel, index into the mix's levels (ordered dither)
    std::uint8_t bits = 0;                // set where the second colour shows, as last shown
    std::uint8_t ordered_bits = 0;        // the ordered dither's pattern, before its last step
    std::uint8_t first = 1, second = 1;   // the colours last shown (the last step may change them)
};

// The row's pattern and colour bytes. A row showing one colour gets that
// colour in both nibbles.
void store_row(const RowPattern& row, std::uint8_t& pattern, std::uint8_t& colour)
{
    if (row.bits == 0 || row.bits == 0xFF) {
        const unsigned c = row.bits == 0 ? row.first : row.second;
        pattern = 0;
        colour = static_cast<std::uint8_t>(c << 4 | c);
    } else {
        pattern = row.bits;
        colour = static_cast<std::uint8_t>(row.second << 4 | row.first);
    }
}

// The ordered dither of levels of mix at pixel row y, x0 the row's first column.
unsigned dithered_bits(const PairMix& mix, const std::uint8_t* level, int x0, int y)
{
    unsigned bits = 0;
    const std::uint8_t* thresholds = ordered_threshold[y & 3];
    for (int i = 0; i < 8; ++i)
        if (mix.level[level[i]] > thresholds[(x0 + i) & 3]) bits |= 0x80u >> i;
    return bits;
}

LinearRgb plus(const LinearRgb& a, const LinearRgb& e, float weight)
{
    return {a.r + e.r * weight, a.g + e.g * weight, a.b + e.b * weight};
}

LinearRgb clamped(const LinearRgb& c)
{
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
}

std::size_t table_offset(int bx, int y) { return static_cast<std::size_t>(((y >> 3) * 32 + bx) * 8 + (y & 7)); }

}  // namespace

struct PictureQuantiser::State {
    QuantiserSettings settings;
    SrgbDecoder decoder;
    PairMixTable table;
    RowSearch search;
    int width = 0, height = 0;
    PatternRefiner refiner;
    BandWorkers workers;
    std::vector<RowMemory> memory;     // [y × columns + bx]
    std::vector<RowPixels> pixels;     // the frame in OKLab, [y × columns + bx]
    std::vector<RowPattern> patterns;  // the ordered dither's rows, [y × columns + bx]
    std::vector<RowHistory> history;   // [y × columns + bx]
    std::vector<std::uint8_t> same_source;  // nonzero where a row's source bytes are as last time, [y × columns + bx]
    std::vector<NearPairs> near_pairs;      // what the refiner tries beside a row's own pair (refining only)
    std::vector<std::uint8_t> previous_source;  // the last frame's bytes (refining only)

    explicit State(const QuantiserSettings& s)
        : settings(s),
          table(build_pair_mix_table(s.palette, decoder,
                                     s.dither == DitherMode::none ? MixRule::plain : MixRule::dithered)),
          search(table),
          refiner(table.linear),
          workers(s.threads)
    {
    }

    bool refining() const { return settings.dither == DitherMode::ordered && settings.refine_patterns; }

    int columns() const { return width / 8; }

    void convert_rows(const SourceFrame& frame, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int bx = 0; bx < columns(); ++bx) {
                const auto at = static_cast<std::size_t>(y * columns() + bx);
                const auto offset = static_cast<std::size_t>((y * width + bx * 8) * 3);
                const std::uint8_t* rgb = &frame.rgb[offset];
                for (int i = 0; i < 8; ++i) pixels[at].set(i, decoder.oklab(rgb + i * 3));
                same_source[at] = previous_source.size() == frame.rgb.size() &&
                                  std::equal(rgb, rgb + 24, &previous_source[offset]);
            }
    }

    // near, when given, takes the pairs whose lines pass near the row.
    RowChoice choose(const RowPixels& p, RowMemory& row, NearPairs* near = nullptr)
    {
        const int previous = settings.hold_rows ? row.mix : -1;
        const RowSearchResult found = search.search(p, previous);
        if (near != nullptr) {
            std::size_t k = 0;
            for (std::size_t word = 0; word < found.near_pairs.size(); ++word)
                for (std::uint64_t bits = found.near_pairs[word]; bits != 0 && k < most_near_pairs; bits &= bits - 1) {
                    const PairMix& mix = table.mixes[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
                    (*near)[k++] = {mix.first, mix.second};
                }
            if (k < most_near_pairs) (*near)[k] = {0, 0};
        }
        // A row the screen can show exactly is always shown exactly.
        if (previous >= 0 && found.best.mix != previous && found.best.cost > 0.0f &&
            found.previous.cost <= found.best.cost * (1.0f + hold_row_relative) + hold_row_absolute)
            return found.previous;
        return found.best;
    }

    // Rows y0 to y1 − 1, one block row, into patterns: each row's error goes
    // on to the row below as far as the block's last row.
    void ordered_rows(int y0, int y1)
    {
        // Without dither each pixel shows the nearer of its row's colours.
        const float share = settings.dither == DitherMode::ordered ? settings.error_carry : 0.0f;
        std::array<RowPixels, 32> carried{};
        for (int y = y0; y < y1; ++y)
            for (int bx = 0; bx < columns(); ++bx) {
                const auto at = static_cast<std::size_t>(y * columns() + bx);
                RowPixels& carry = carried[static_cast<std::size_t>(bx)];
                RowPixels p = pixels[at];
                for (int v = 0; v < 2; ++v) {
                    p.l[v] += carry.l[v];
                    p.a[v] += carry.a[v];
                    p.b[v] += carry.b[v];
                }
                RowMemory& row = memory[at];
                RowChoice choice = choose(p, row, near_pairs.empty() ? nullptr : &near_pairs[at]);
                const PairMix& mix = table.mixes[static_cast<std::size_t>(choice.mix)];
                const bool held = settings.hold_rows && choice.mix == row.mix;
                if (held && choice.cost > 0.0f) {
                    // Half-way between two levels, a pixel's cost difference grows with
                    // the levels' spacing as it moves, so the margin does too.
                    const float spacing = mix.level_count > 1 ? std::sqrt(mix.direction_length2) /
                                                                    static_cast<float>(mix.level_count - 1)
                                                              : 0.0f;
                    const float margin = hold_pixel + 2.0f * hold_pixel_move * spacing;
                    for (std::size_t i = 0; i < 8; ++i)
                        if (row.level[i] != choice.level[i] &&
                            search.level_cost(choice.mix, p, static_cast<int>(i), row.level[i]) <=
                                search.level_cost(choice.mix, p, static_cast<int>(i), choice.level[i]) + margin)
                            choice.level[i] = row.level[i];
                }
                row.mix = static_cast<std::int16_t>(choice.mix);
                row.level = choice.level;
                for (int i = 0; i < 8; ++i) {
                    const Lab seen = mix.seen(choice.level[static_cast<std::size_t>(i)]);
                    carry.set(i, {share * (p.l[i >> 2][i & 3] - seen.l), share * (p.a[i >> 2][i & 3] - seen.a),
                                  share * (p.b[i >> 2][i & 3] - seen.b)});
                }
                // A row whose ordered pattern is the one it had last time keeps
                // what the last step made of it.
                const auto ordered = static_cast<std::uint8_t>(dithered_bits(mix, choice.level.data(), bx * 8, y));
                const bool unchanged = held && ordered == row.ordered_bits;
                row.ordered_bits = ordered;
                history[at] = !unchanged         ? RowHistory::fresh
                              : same_source[at] != 0 ? RowHistory::shown_same_source
                                                     : RowHistory::shown;
                patterns[at] = unchanged && refining() ? RowPattern{row.first, row.second, row.bits}
                                                       : RowPattern{mix.first, mix.second, ordered};
            }
    }

    // Floyd-Steinberg in linear light within the band; each row's pair comes
    // from the search on the pixels with the error they have received so far.
    void diffused_rows(const SourceFrame& frame, int y0, int y1, ScreenPicture& picture)
    {
        // Error still to come, for pixels x − 1 (entry 0) to x + width (entry width + 1).
        std::vector<LinearRgb> here(static_cast<std::size_t>(width + 2)), below(here.size());
        for (int y = y0; y < y1; ++y) {
            std::swap(here, below);
            std::fill(below.begin(), below.end(), LinearRgb{});
            for (int bx = 0; bx < columns(); ++bx) {
                const std::size_t x0 = static_cast<std::size_t>(bx * 8);
                std::array<LinearRgb, 8> source;
                RowPixels p;
                for (std::size_t i = 0; i < 8; ++i) {
                    source[i] = decoder.linear(&frame.rgb[(static_cast<std::size_t>(y * width) + x0 + i) * 3]);
                    p.set(static_cast<int>(i), linear_to_oklab(clamped(plus(source[i], here[x0 + i + 1], 1.0f))));
                }
                RowMemory& row = memory[static_cast<std::size_t>(y * columns() + bx)];
                const RowChoice choice = choose(p, row);
                const PairMix& mix = table.mixes[static_cast<std::size_t>(choice.mix)];
                DiffusedRow diffused = diffuse_row(mix, source, &here[x0], -1);
                // A still row keeps its pattern while it costs little more than the
                // new one, unless the new one shows the row exactly.
                if (settings.hold_rows && choice.mix == row.mix && diffused.bits != row.bits && diffused.cost > 0.0f) {
                    DiffusedRow held = diffuse_row(mix, source, &here[x0], row.bits);
                    if (held.cost <= diffused.cost * (1.0f + hold_pattern_relative) + hold_pattern_absolute)
                        diffused = held;
                }
                for (std::size_t i = 0; i < 10; ++i) {
                    here[x0 + i] = plus(here[x0 + i], diffused.here[i], 1.0f);
                    below[x0 + i] = plus(below[x0 + i], diffused.below[i], 1.0f);
                }
                row.mix = static_cast<std::int16_t>(choice.mix);
                row.bits = static_cast<std::uint8_t>(diffused.bits);
                const std::size_t offset = table_offset(bx, y);
                store_row({mix.first, mix.second, row.bits}, picture.pattern[offset], picture.colour[offset]);
            }
        }
    }

    struct DiffusedRow {
        unsigned bits = 0;
        float cost = 0.0f;  // Σ squared OKLab distance of each pixel, error received, to the colour shown
        // The error the row hands on, for pixels x0 − 1 to x0 + 8 on this line and the next.
        std::array<LinearRgb, 10> here{}, below{};
    };

    // One row diffused with mix; carried points at the error already received
    // by pixel x0 − 1. forced_bits, unless −1, is the pattern to show.
    DiffusedRow diffuse_row(const PairMix& mix, const std::array<LinearRgb, 8>& source, const LinearRgb* carried,
                            int forced_bits) const
    {
        DiffusedRow row;
        const Lab& first = table.colour[mix.first];
        const Lab& second = table.colour[mix.second];
        for (std::size_t i = 0; i < 8; ++i) {
            const LinearRgb v = clamped(plus(plus(source[i], carried[i + 1], 1.0f), row.here[i + 1], 1.0f));
            const Lab seen = linear_to_oklab(v);
            const float to_first = squared_distance(seen, first), to_second = squared_distance(seen, second);
            const bool use_second = forced_bits >= 0 ? (forced_bits & (0x80 >> i)) != 0 : to_second < to_first;
            if (use_second) row.bits |= 0x80u >> i;
            row.cost += use_second ? to_second : to_first;
            const LinearRgb& shown = table.linear[use_second ? mix.second : mix.first];
            const LinearRgb error{v.r - shown.r, v.g - shown.g, v.b - shown.b};
            row.here[i + 2] = plus(row.here[i + 2], error, 7.0f / 16.0f);
            row.below[i] = plus(row.below[i], error, 3.0f / 16.0f);
            row.below[i + 1] = plus(row.below[i + 1], error, 5.0f / 16.0f);
            row.below[i + 2] = plus(row.below[i + 2], error, 1.0f / 16.0f);
        }
        return row;
    }
};

PictureQuantiser::PictureQuantiser(const QuantiserSettings& settings) : state_(std::make_unique<State>(settings)) {}

PictureQuantiser::~PictureQuantiser() = default;

void PictureQuantiser::forget_previous()
{
    state_->memory.assign(state_->memory.size(), RowMemory{});
    state_->previous_source.clear();
}

ScreenPicture PictureQuantiser::quantise(const SourceFrame& frame)
{
    State& s = *state_;
    if (frame.width != s.width || frame.height != s.height) {
        s.width = frame.width;
        s.height = frame.height;
        s.memory.assign(static_cast<std::size_t>(s.width / 8 * s.height), RowMemory{});
        s.pixels.resize(s.memory.size());
        s.patterns.resize(s.memory.size());
        s.history.resize(s.memory.size());
        s.same_source.resize(s.memory.size());
        const bool near = s.refining() && s.settings.try_row_pairs && s.settings.try_near_pairs;
        s.near_pairs.resize(near ? s.memory.size() : 0);
    }
    ScreenPicture picture{};
    const bool diffuse = s.settings.dither == DitherMode::diffusion;
    // Ordered rows are independent, so each block row is a band of its own.
    const int block_rows = s.height / 8;
    const int bands = diffuse ? diffusion_bands : block_rows;
    const auto band_start = [&](int band) { return block_rows * band / bands * 8; };
    s.workers.for_each_band(bands, [&](int band) {
        const int y0 = band_start(band), y1 = band_start(band + 1);
        if (diffuse) {
            s.diffused_rows(frame, y0, y1, picture);
        } else {
            s.convert_rows(frame, y0, y1);
            s.ordered_rows(y0, y1);
        }
    });
    if (diffuse) return picture;
    if (s.refining()) {
        s.refiner.refine(frame, s.patterns, s.history, refine_margin, row_trial_margin, s.workers,
                         s.settings.try_row_pairs, s.near_pairs);
        s.previous_source = frame.rgb;
    }
    for (int y = 0; y < s.height; ++y)
        for (int bx = 0; bx < s.columns(); ++bx) {
            const auto at = static_cast<std::size_t>(y * s.columns() + bx);
            s.memory[at].bits = s.patterns[at].bits;
            s.memory[at].first = s.patterns[at].first;
            s.memory[at].second = s.patterns[at].second;
            const std::size_t offset = table_offset(bx, y);
            store_row(s.patterns[at], picture.pattern[offset], picture.colour[offset]);
        }
    return picture;
}

SourceFrame shown_picture(const ScreenPicture& picture, const Palette16& palette, int width, int height)
{
    std::array<std::array<std::uint8_t, 3>, 16> rgb;
    for (int c = 0; c < 16; ++c) rgb[static_cast<std::size_t>(c)] = shown_rgb(palette, c);
    SourceFrame shown{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = table_offset(x >> 3, y);
            const bool set = (picture.pattern[at] >> (7 - (x & 7)) & 1) != 0;
            const int c = set ? picture.colour[at] >> 4 : picture.colour[at] & 15;
            std::copy_n(rgb[static_cast<std::size_t>(c)].data(), 3, &shown.rgb[static_cast<std::size_t>((y * width + x) * 3)]);
        }
    return shown;
}
