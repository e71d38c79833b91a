#include "palette_search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <thread>

#include "colour_level.h"
#include "pair_mixes.h"
#include "perceptual_colour.h"
#include "row_search.h"

namespace {

constexpr int chosen = 15;     // colours 1-15
constexpr int grid_size = 512;  // 8 levels of each gun

struct GridColour {
    int red = 0, green = 0, blue = 0;
};

GridColour grid_colour(int index) { return {index >> 6, (index >> 3) & 7, index & 7}; }
int grid_index(const GridColour& c) { return c.red << 6 | c.green << 3 | c.blue; }

// Every colour of the V9938 as the screen shows it, in the quantiser's OKLab.
std::array<Lab, grid_size> grid_colours(const SrgbDecoder& decoder)
{
    std::array<Lab, grid_size> lab{};
    for (int i = 0; i < grid_size; ++i) {
        const GridColour c = grid_colour(i);
        const std::uint8_t rgb[3] = {colour_level_to_byte(c.red), colour_level_to_byte(c.green),
                                     colour_level_to_byte(c.blue)};
        lab[static_cast<std::size_t>(i)] = decoder.oklab(rgb);
    }
    return lab;
}

// Calls take(frame, first pixel) for about count runs of `run` pixels (1,
// or 8 for a row), every so many over all the frames in turn.
template <typename Take>
void for_each_sampled(const std::vector<SourceFrame>& frames, int run, int count, Take take)
{
    std::size_t all = 0;
    for (const SourceFrame& f : frames)
        all += static_cast<std::size_t>(f.width / run) * static_cast<std::size_t>(f.height);
    if (all == 0) return;
    const std::size_t step = std::max<std::size_t>(1, all / static_cast<std::size_t>(std::max(count, 1)));
    // An odd step does not fall on the same columns row after row.
    const std::size_t stride = step % 2 == 0 ? step + 1 : step;
    std::size_t at = 0;
    for (const SourceFrame& f : frames) {
        const std::size_t n = static_cast<std::size_t>(f.width / run) * static_cast<std::size_t>(f.height);
        for (; at < n; at += stride) take(f, at * static_cast<std::size_t>(run));
        at -= n;
    }
}

std::vector<Lab> sample_pixels(const std::vector<SourceFrame>& frames, int count, const SrgbDecoder& decoder)
{
    std::vector<Lab> pixels;
    for_each_sampled(frames, 1, count, [&](const SourceFrame& f, std::size_t pixel) {
        pixels.push_back(decoder.oklab(&f.rgb[pixel * 3]));
    });
    return pixels;
}

std::vector<RowPixels> sample_rows(const std::vector<SourceFrame>& frames, int count, const SrgbDecoder& decoder)
{
    std::vector<RowPixels> rows;
    for_each_sampled(frames, 8, count, [&](const SourceFrame& f, std::size_t pixel) {
        RowPixels row;
        for (int i = 0; i < 8; ++i) row.set(i, decoder.oklab(&f.rgb[(pixel + static_cast<std::size_t>(i)) * 3]));
        rows.push_back(row);
    });
    return rows;
}

int nearest_grid(const Lab& c, const std::array<Lab, grid_size>& grid)
{
    int best = 0;
    float best_distance = std::numeric_limits<float>::max();
    for (int i = 0; i < grid_size; ++i)
        if (const float d = squared_distance(c, grid[static_cast<std::size_t>(i)]); d < best_distance) {
            best_distance = d;
            best = i;
        }
    return best;
}

// k-means over the pixels, seeded by farthest points (the first the pixel
// nearest the mean), so that the result is the same on every run; the
// centres end on their nearest grid colours, without repeats.
std::vector<int> cluster_colours(const std::vector<Lab>& pixels, const std::array<Lab, grid_size>& grid)
{
    std::vector<Lab> centres;
    if (!pixels.empty()) {
        Lab mean;
        for (const Lab& p : pixels) {
            mean.l += p.l;
            mean.a += p.a;
            mean.b += p.b;
        }
        const auto n = static_cast<float>(pixels.size());
        mean = {mean.l / n, mean.a / n, mean.b / n};
        std::vector<float> nearest(pixels.size(), std::numeric_limits<float>::max());
        Lab next = mean;
        for (int k = 0; k < chosen; ++k) {
            centres.push_back(next);
            float farthest = -1.0f;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                nearest[i] = std::min(nearest[i], squared_distance(pixels[i], next));
                if (nearest[i] > farthest) {
                    farthest = nearest[i];
                    next = pixels[i];
                }
            }
            if (farthest <= 0.0f) break;  // fewer distinct colours than centres
        }
        std::vector<int> owner(pixels.size(), 0);
        for (int round = 0; round < 12; ++round) {
            std::vector<Lab> sum(centres.size());
            std::vector<float> members(centres.size(), 0.0f);
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                float best = std::numeric_limits<float>::max();
                for (std::size_t k = 0; k < centres.size(); ++k)
                    if (const float d = squared_distance(pixels[i], centres[k]); d < best) {
                        best = d;
                        owner[i] = static_cast<int>(k);
                    }
                Lab& s = sum[static_cast<std::size_t>(owner[i])];
                s.l += pixels[i].l;
                s.a += pixels[i].a;
                s.b += pixels[i].b;
                members[static_cast<std::size_t>(owner[i])] += 1.0f;
            }
            for (std::size_t k = 0; k < centres.size(); ++k)
                if (members[k] > 0.0f) centres[k] = {sum[k].l / members[k], sum[k].a / members[k], sum[k].b / members[k]};
        }
    }
    std::vector<int> colours;
    for (const Lab& c : centres)
        if (const int g = nearest_grid(c, grid); std::find(colours.begin(), colours.end(), g) == colours.end())
            colours.push_back(g);
    return colours;
}

// The colours still missing, each the grid colour farthest from those
// already there: a clip of few colours still gets the whole range for what
// the samples did not see.
void fill_colours(std::vector<int>& colours, const std::array<Lab, grid_size>& grid)
{
    while (static_cast<int>(colours.size()) < chosen) {
        int best = 0;
        float best_distance = -1.0f;
        for (int i = 0; i < grid_size; ++i) {
            float d = std::numeric_limits<float>::max();
            for (const int c : colours)
                d = std::min(d, squared_distance(grid[static_cast<std::size_t>(i)], grid[static_cast<std::size_t>(c)]));
            if (colours.empty()) d = grid[static_cast<std::size_t>(i)].l == 0.0f ? 1.0f : 0.0f;  // black first
            if (d > best_distance) {
                best_distance = d;
                best = i;
            }
        }
        colours.push_back(best);
    }
}

Palette16 palette_of(const std::vector<int>& colours)
{
    Palette16 palette{};
    for (int k = 0; k < chosen; ++k) {
        const GridColour c = grid_colour(colours[static_cast<std::size_t>(k)]);
        const auto at = static_cast<std::size_t>((k + 1) * 3);
        palette[at] = c.red;
        palette[at + 1] = c.green;
        palette[at + 2] = c.blue;
    }
    return palette;
}

// Each sampled row's best cost over some of the mixes a palette gives: those
// with colour slot `slot` (1-15) in them, or those without it.
enum class MixesOf { with_slot, without_slot };

std::vector<float> row_costs(const std::vector<int>& colours, int slot, MixesOf which,
                             const std::vector<RowPixels>& rows, const SrgbDecoder& decoder, int threads)
{
    const PairMixTable table =
        build_pair_mix_table(palette_of(colours), decoder, MixRule::dithered, [&](int first, int second) {
            return (first == slot || second == slot) == (which == MixesOf::with_slot);
        });
    const RowSearch search(table);
    std::vector<float> costs(rows.size());
    const int workers = std::clamp(threads, 1, 8);
    const auto run = [&](int w) {
        for (std::size_t i = static_cast<std::size_t>(w); i < rows.size(); i += static_cast<std::size_t>(workers))
            costs[i] = search.search(rows[i], -1).best.cost;
    };
    std::vector<std::thread> helpers;
    for (int w = 1; w < workers; ++w) helpers.emplace_back(run, w);
    run(0);
    for (std::thread& t : helpers) t.join();
    return costs;
}

double combined_error(const std::vector<float>& without, const std::vector<float>& with)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < without.size(); ++i) sum += static_cast<double>(std::min(without[i], with[i]));
    return sum;
}

// The colours slot k may move to: one gun one or two levels up or down (a
// step of two gets past a colour that one step would make worse), none that
// another slot holds already.
std::vector<int> neighbours(const std::vector<int>& colours, std::size_t k)
{
    std::vector<int> found;
    const GridColour here = grid_colour(colours[k]);
    for (int gun = 0; gun < 3; ++gun)
        for (const int step : {-2, -1, 1, 2}) {
            GridColour there = here;
            int& level = gun == 0 ? there.red : gun == 1 ? there.green : there.blue;
            level += step;
            if (level < 0 || level > 7) continue;
            const int candidate = grid_index(there);
            if (std::find(colours.begin(), colours.end(), candidate) == colours.end()) found.push_back(candidate);
        }
    return found;
}

// Each colour in turn moves to the neighbour that lowers the row search's
// error most, if any does; passes until none moves or the passes run out.
// What the other 14 colours show is worked out once per colour, so that a
// neighbour costs only the search over its own 15 mixes; the neighbours are
// judged side by side, one to a thread.
void refine_colours(std::vector<int>& colours, const std::vector<RowPixels>& rows, const SrgbDecoder& decoder,
                    const PaletteSearchSettings& settings)
{
    if (rows.empty()) return;
    const int workers = std::clamp(settings.threads, 1, 8);
    for (int pass = 0; pass < settings.refine_passes; ++pass) {
        bool moved = false;
        for (std::size_t k = 0; k < colours.size(); ++k) {
            const int slot = static_cast<int>(k) + 1;
            const std::vector<float> without =
                row_costs(colours, slot, MixesOf::without_slot, rows, decoder, workers);
            std::vector<int> candidates{colours[k]};
            for (const int c : neighbours(colours, k)) candidates.push_back(c);
            std::vector<double> errors(candidates.size());
            const auto judge = [&](std::size_t from) {
                for (std::size_t i = from; i < candidates.size(); i += static_cast<std::size_t>(workers)) {
                    std::vector<int> trial = colours;
                    trial[k] = candidates[i];
                    errors[i] = combined_error(without, row_costs(trial, slot, MixesOf::with_slot, rows, decoder, 1));
                }
            };
            std::vector<std::thread> helpers;
            for (int w = 1; w < workers; ++w) helpers.emplace_back(judge, static_cast<std::size_t>(w));
            judge(0);
            for (std::thread& t : helpers) t.join();
            // The first of equal errors wins: the colour stays unless a neighbour is better.
            const auto best = static_cast<std::size_t>(std::min_element(errors.begin(), errors.end()) - errors.begin());
            if (best != 0) {
                colours[k] = candidates[best];
                moved = true;
            }
        }
        if (!moved) break;
    }
}

}  // namespace

Palette16 choose_msx2_palette(const std::vector<SourceFrame>& frames, const PaletteSearchSettings& settings)
{
    const SrgbDecoder decoder;
    const std::array<Lab, grid_size> grid = grid_colours(decoder);
    std::vector<int> colours = cluster_colours(sample_pixels(frames, settings.kmeans_pixels, decoder), grid);
    fill_colours(colours, grid);
    refine_colours(colours, sample_rows(frames, settings.refine_rows, decoder), decoder, settings);
    // Dark to light, so that the file reads as a palette does.
    std::sort(colours.begin(), colours.end(), [&](int x, int y) {
        const float lx = grid[static_cast<std::size_t>(x)].l, ly = grid[static_cast<std::size_t>(y)].l;
        return lx != ly ? lx < ly : x < y;
    });
    return palette_of(colours);
}
