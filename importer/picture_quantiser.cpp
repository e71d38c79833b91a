#include "picture_quantiser.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "pair_mixes.h"
#include "perceptual_colour.h"

namespace {

// The 4 × 4 ordered-dither thresholds: mix level k sets the pixels whose
// threshold is below k.
constexpr std::uint8_t dither_threshold[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A row keeps its previous colours while they cost at most this much more
// than the best (squared OKLab × 100 distances summed over the 8 pixels): a
// little more than what noise of a few levels moves the costs by.
constexpr float hold_row_relative = 0.15f;
constexpr float hold_row_absolute = 24.0f;
// A pixel keeps its previous mix level within this much of its best one.
constexpr float hold_pixel = 6.0f;

// Diffusion splits the picture into this many bands, each diffused on its
// own, whatever the thread count, so that the picture never depends on it.
constexpr int diffusion_bands = 2;

struct RowMemory {
    std::int16_t mix = -1;                // index into the mix table, -1 for none yet
    std::array<std::uint8_t, 8> level{};  // per pixel, index into the mix's levels
};

struct RowMoments {
    Lab sum;
    float sum_squares = 0.0f;
    // Σ p pᵀ: ll, aa, bb, la, lb, ab
    float m[6] = {};
};

float dot(const Lab& x, const Lab& y) { return x.l * y.l + x.a * y.a + x.b * y.b; }

RowMoments row_moments(const Lab* p)
{
    RowMoments r;
    for (int i = 0; i < 8; ++i) {
        r.sum.l += p[i].l;
        r.sum.a += p[i].a;
        r.sum.b += p[i].b;
        r.m[0] += p[i].l * p[i].l;
        r.m[1] += p[i].a * p[i].a;
        r.m[2] += p[i].b * p[i].b;
        r.m[3] += p[i].l * p[i].a;
        r.m[4] += p[i].l * p[i].b;
        r.m[5] += p[i].a * p[i].b;
    }
    r.sum_squares = r.m[0] + r.m[1] + r.m[2];
    return r;
}

// A lower bound on the row's cost with this mix: the pixels' squared
// distances from the line through the pair (from the row's moments, without
// touching the pixels), less what the bend of the mixes off that line can
// save. Singles get their exact cost.
float cost_lower_bound(const PairMix& mix, const RowMoments& r)
{
    const Lab& a = mix.origin;
    const float from_origin = r.sum_squares - 2.0f * dot(a, r.sum) + 8.0f * dot(a, a);
    if (mix.direction_length2 == 0.0f) return from_origin;
    const Lab& d = mix.direction;
    const float dcd = d.l * d.l * r.m[0] + d.a * d.a * r.m[1] + d.b * d.b * r.m[2] +
                      2.0f * (d.l * d.a * r.m[3] + d.l * d.b * r.m[4] + d.a * d.b * r.m[5]);
    const float ad = dot(a, d);
    const float along = dcd - 2.0f * ad * dot(r.sum, d) + 8.0f * ad * ad;
    const float off_line = std::max(0.0f, from_origin - along / mix.direction_length2);
    return off_line - 2.0f * mix.bend * std::sqrt(8.0f * off_line);
}

// The row's cost with this mix, each pixel at its best level; the levels go to choice.
float row_cost(const PairMix& mix, const Lab* p, std::uint8_t* choice)
{
    float total = 0.0f;
    for (int i = 0; i < 8; ++i) {
        float best = squared_distance(p[i], mix.seen[0]) + mix.penalty[0];
        std::uint8_t which = 0;
        for (int k = 1; k < mix.level_count; ++k) {
            const float e = squared_distance(p[i], mix.seen[static_cast<std::size_t>(k)]) +
                            mix.penalty[static_cast<std::size_t>(k)];
            if (e < best) {
                best = e;
                which = static_cast<std::uint8_t>(k);
            }
        }
        choice[i] = which;
        total += best;
    }
    return total;
}

float level_cost(const PairMix& mix, const Lab& p, std::uint8_t level)
{
    return squared_distance(p, mix.seen[level]) + mix.penalty[level];
}

struct RowChoice {
    int mix = 0;
    float cost = 0.0f;
    std::array<std::uint8_t, 8> level{};
};

// The best mix for the row over all singles and pairs: exact, but the exact
// cost is only worked out where the lower bound leaves a chance.
RowChoice best_mix(const PairMixTable& table, const Lab* p, int previous)
{
    const RowMoments moments = row_moments(p);
    const int count = static_cast<int>(table.mixes.size());
    std::array<float, 128> bound;
    int guess = 0;
    for (int m = 0; m < count; ++m) {
        bound[static_cast<std::size_t>(m)] = cost_lower_bound(table.mixes[static_cast<std::size_t>(m)], moments);
        if (bound[static_cast<std::size_t>(m)] < bound[static_cast<std::size_t>(guess)]) guess = m;
    }
    RowChoice best;
    std::array<std::uint8_t, 8> levels;
    const auto consider = [&](int m) {
        const float cost = row_cost(table.mixes[static_cast<std::size_t>(m)], p, levels.data());
        if (cost < best.cost || (cost == best.cost && m < best.mix)) {
            best.mix = m;
            best.cost = cost;
            best.level = levels;
        }
    };
    best.mix = guess;
    best.cost = row_cost(table.mixes[static_cast<std::size_t>(guess)], p, best.level.data());
    if (previous >= 0 && previous != guess) consider(previous);
    // Float rounding in the bound must not skip a mix that could win.
    constexpr float slack = 0.02f;
    for (int m = 0; m < count; ++m)
        if (m != guess && m != previous && bound[static_cast<std::size_t>(m)] <= best.cost * 1.0001f + slack)
            consider(m);
    return best;
}

// The row's pattern and colour bytes for levels of mix at pixel row y, x0 the
// row's first column. A row showing one colour gets that colour in both nibbles.
void store_row(const PairMix& mix, const std::uint8_t* level, int x0, int y, std::uint8_t& pattern, std::uint8_t& colour)
{
    unsigned bits = 0;
    const std::uint8_t* thresholds = dither_threshold[y & 3];
    for (int i = 0; i < 8; ++i)
        if (mix.level[level[i]] > thresholds[(x0 + i) & 3]) bits |= 0x80u >> i;
    if (bits == 0 || bits == 0xFF) {
        const unsigned c = bits == 0 ? mix.first : mix.second;
        pattern = 0;
        colour = static_cast<std::uint8_t>(c << 4 | c);
    } else {
        pattern = static_cast<std::uint8_t>(bits);
        colour = static_cast<std::uint8_t>(mix.second << 4 | mix.first);
    }
}

std::size_t table_offset(int bx, int y) { return static_cast<std::size_t>(((y >> 3) * 32 + bx) * 8 + (y & 7)); }

}  // namespace

struct PictureQuantiser::State {
    QuantiserSettings settings;
    SrgbDecoder decoder;
    PairMixTable table;
    int width = 0, height = 0;
    std::vector<RowMemory> memory;  // [y × columns + bx]
    std::vector<Lab> pixels;        // the frame in OKLab

    explicit State(const QuantiserSettings& s)
        : settings(s), table(build_pair_mix_table(s.palette, decoder, s.dither == DitherMode::none ? MixRule::plain
                                                                                                   : MixRule::dithered))
    {
    }

    void convert_rows(const SourceFrame& frame, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width; ++x) {
                const auto at = static_cast<std::size_t>(y * width + x);
                pixels[at] = decoder.oklab(&frame.rgb[at * 3]);
            }
    }

    RowChoice choose(const Lab* p, RowMemory& row)
    {
        const int previous = settings.hold_rows ? row.mix : -1;
        RowChoice choice = best_mix(table, p, previous);
        // A row the screen can show exactly is always shown exactly.
        if (previous >= 0 && choice.mix != previous && choice.cost > 0.0f) {
            const PairMix& mix = table.mixes[static_cast<std::size_t>(previous)];
            std::array<std::uint8_t, 8> levels;
            const float cost = row_cost(mix, p, levels.data());
            if (cost <= choice.cost * (1.0f + hold_row_relative) + hold_row_absolute)
                choice = {previous, cost, levels};
        }
        return choice;
    }

    void ordered_rows(int y0, int y1, ScreenPicture& picture)
    {
        const int columns = width / 8;
        for (int y = y0; y < y1; ++y)
            for (int bx = 0; bx < columns; ++bx) {
                const Lab* p = &pixels[static_cast<std::size_t>(y * width + bx * 8)];
                RowMemory& row = memory[static_cast<std::size_t>(y * columns + bx)];
                RowChoice choice = choose(p, row);
                const PairMix& mix = table.mixes[static_cast<std::size_t>(choice.mix)];
                if (settings.hold_rows && choice.mix == row.mix && choice.cost > 0.0f)
                    for (std::size_t i = 0; i < 8; ++i)
                        if (row.level[i] != choice.level[i] &&
                            level_cost(mix, p[i], row.level[i]) <= level_cost(mix, p[i], choice.level[i]) + hold_pixel)
                            choice.level[i] = row.level[i];
                row.mix = static_cast<std::int16_t>(choice.mix);
                row.level = choice.level;
                const std::size_t at = table_offset(bx, y);
                store_row(mix, choice.level.data(), bx * 8, y, picture.pattern[at], picture.colour[at]);
            }
    }

    // Floyd-Steinberg in linear light within the band; each row's pair comes
    // from the search on the pixels with the error they have received so far.
    void diffused_rows(const SourceFrame& frame, int y0, int y1, ScreenPicture& picture)
    {
        const int columns = width / 8;
        std::vector<LinearRgb> here(static_cast<std::size_t>(width + 2)), below(here.size());
        const auto add = [](LinearRgb& to, const LinearRgb& e, float w) {
            to.r += e.r * w;
            to.g += e.g * w;
            to.b += e.b * w;
        };
        const auto clamp01 = [](LinearRgb c) {
            return LinearRgb{std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
        };
        for (int y = y0; y < y1; ++y) {
            std::swap(here, below);
            std::fill(below.begin(), below.end(), LinearRgb{});
            for (int bx = 0; bx < columns; ++bx) {
                std::array<Lab, 8> p;
                std::array<LinearRgb, 8> source;
                for (int i = 0; i < 8; ++i) {
                    const int x = bx * 8 + i;
                    source[static_cast<std::size_t>(i)] = decoder.linear(&frame.rgb[static_cast<std::size_t>((y * width + x) * 3)]);
                    LinearRgb v = source[static_cast<std::size_t>(i)];
                    add(v, here[static_cast<std::size_t>(x + 1)], 1.0f);
                    p[static_cast<std::size_t>(i)] = linear_to_oklab(clamp01(v));
                }
                RowMemory& row = memory[static_cast<std::size_t>(y * columns + bx)];
                const RowChoice choice = choose(p.data(), row);
                const PairMix& mix = table.mixes[static_cast<std::size_t>(choice.mix)];
                const Lab& first = table.colour[mix.first];
                const Lab& second = table.colour[mix.second];
                unsigned bits = 0;
                for (int i = 0; i < 8; ++i) {
                    const auto x = static_cast<std::size_t>(bx * 8 + i + 1);
                    LinearRgb v = source[static_cast<std::size_t>(i)];
                    add(v, here[x], 1.0f);
                    v = clamp01(v);
                    const Lab seen = linear_to_oklab(v);
                    const bool use_second = squared_distance(seen, second) < squared_distance(seen, first);
                    if (use_second) bits |= 0x80u >> i;
                    const LinearRgb& shown = table.linear[use_second ? mix.second : mix.first];
                    const LinearRgb error{v.r - shown.r, v.g - shown.g, v.b - shown.b};
                    add(here[x + 1], error, 7.0f / 16.0f);
                    add(below[x - 1], error, 3.0f / 16.0f);
                    add(below[x], error, 5.0f / 16.0f);
                    add(below[x + 1], error, 1.0f / 16.0f);
                }
                row.mix = static_cast<std::int16_t>(choice.mix);
                row.level.fill(0);
                const std::size_t at = table_offset(bx, y);
                const unsigned c = bits == 0 ? mix.first : mix.second;
                picture.pattern[at] = bits == 0 || bits == 0xFF ? 0 : static_cast<std::uint8_t>(bits);
                picture.colour[at] = bits == 0 || bits == 0xFF ? static_cast<std::uint8_t>(c << 4 | c)
                                                               : static_cast<std::uint8_t>(mix.second << 4 | mix.first);
            }
        }
    }
};

PictureQuantiser::PictureQuantiser(const QuantiserSettings& settings) : state_(std::make_unique<State>(settings)) {}

PictureQuantiser::~PictureQuantiser() = default;

void PictureQuantiser::forget_previous() { state_->memory.assign(state_->memory.size(), RowMemory{}); }

ScreenPicture PictureQuantiser::quantise(const SourceFrame& frame)
{
    State& s = *state_;
    if (frame.width != s.width || frame.height != s.height) {
        s.width = frame.width;
        s.height = frame.height;
        s.memory.assign(static_cast<std::size_t>(s.width / 8 * s.height), RowMemory{});
        s.pixels.resize(static_cast<std::size_t>(s.width * s.height));
    }
    ScreenPicture picture{};
    const bool diffuse = s.settings.dither == DitherMode::diffusion;
    // Bands of whole block rows, so that no two threads write the same bytes' cache lines often.
    const int bands = diffuse ? diffusion_bands : std::max(1, s.settings.threads);
    const int block_rows = s.height / 8;
    const auto band_start = [&](int band) { return block_rows * band / bands * 8; };
    const auto run_band = [&](int band) {
        const int y0 = band_start(band), y1 = band_start(band + 1);
        if (diffuse) {
            s.diffused_rows(frame, y0, y1, picture);
        } else {
            s.convert_rows(frame, y0, y1);
            s.ordered_rows(y0, y1, picture);
        }
    };
    const int threads = std::clamp(s.settings.threads, 1, bands);
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int band = t; band < bands; band += threads) run_band(band);
        });
    for (int band = 0; band < bands; band += threads) run_band(band);
    for (std::thread& worker : workers) worker.join();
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
