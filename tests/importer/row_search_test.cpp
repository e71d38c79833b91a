// The row search rules mixes out by lower bounds; it must still find the
// best of all singles and pairs, as trying every one of them does.
#include <gtest/gtest.h>

#include <random>

#include "row_search.h"

namespace {

// Float sums in another order differ in their last bits.
float tolerance(float cost) { return 1e-3f + 1e-5f * cost; }

float brute_force_cost(const RowSearch& search, int mix, const RowPixels& pixels)
{
    const PairMix& m = search.table().mixes[static_cast<std::size_t>(mix)];
    float total = 0.0f;
    for (int i = 0; i < 8; ++i) {
        float best = search.level_cost(mix, pixels, i, 0);
        for (int k = 1; k < m.level_count; ++k) best = std::min(best, search.level_cost(mix, pixels, i, k));
        total += best;
    }
    return total;
}

TEST(RowSearch, FindsTheCheapestOfAllMixes)
{
    const SrgbDecoder decoder;
    std::mt19937 random(11);
    for (const MixRule rule : {MixRule::plain, MixRule::dithered})
        for (const Palette16* palette : {&msx1_built_in_palette, &msx2_built_in_palette}) {
            const PairMixTable table = build_pair_mix_table(*palette, decoder, rule);
            const RowSearch search(table);
            for (int trial = 0; trial < 2000; ++trial) {
                // Rows from flat to wildly varied, around a random colour.
                const int spread = 1 << (trial % 8);
                const int base[3] = {static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                                     static_cast<int>(random() % 256)};
                RowPixels pixels;
                for (int i = 0; i < 8; ++i) {
                    std::uint8_t rgb[3];
                    for (int k = 0; k < 3; ++k)
                        rgb[k] = static_cast<std::uint8_t>(
                            std::clamp(base[k] + static_cast<int>(random() % static_cast<unsigned>(2 * spread + 1)) - spread, 0, 255));
                    pixels.set(i, decoder.oklab(rgb));
                }
                const int previous = trial % 3 == 0 ? static_cast<int>(random() % table.mixes.size()) : -1;
                const RowSearchResult found = search.search(pixels, previous);
                float cheapest = brute_force_cost(search, 0, pixels);
                for (int m = 1; m < static_cast<int>(table.mixes.size()); ++m)
                    cheapest = std::min(cheapest, brute_force_cost(search, m, pixels));
                ASSERT_NEAR(found.best.cost, cheapest, tolerance(cheapest)) << "trial " << trial;
                ASSERT_NEAR(brute_force_cost(search, found.best.mix, pixels), found.best.cost, tolerance(cheapest));
                if (previous >= 0) {
                    ASSERT_NEAR(found.previous.cost, brute_force_cost(search, previous, pixels), tolerance(found.previous.cost));
                }
            }
        }
}

}  // namespace
