#include <gtest/gtest.h>

#include "block_look.h"

namespace {

// Blocks whose 4 cells all hold one CIELAB colour, compared against pairs
// with published CIEDE2000 values (Sharma, Wu and Dalal's test data): across
// the hue wrap, near the blue rotation, for greys and for dark colours.
TEST(BlockLookDistance, IsCiede2000OfEachCell)
{
    const struct {
        std::array<float, 3> a, b;
        float ciede2000;
    } pairs[] = {
        {{50.0f, 2.6772f, -79.7751f}, {50.0f, 0.0f, -82.7485f}, 2.0425f},
        {{50.0f, 2.5f, 0.0f}, {50.0f, 0.0f, -2.5f}, 4.3065f},
        {{50.0f, 2.5f, 0.0f}, {73.0f, 25.0f, -18.0f}, 27.1492f},
        {{50.0f, -0.001f, 2.49f}, {50.0f, 0.0011f, -2.49f}, 4.7461f},
        {{50.0f, 2.49f, -0.001f}, {50.0f, -2.49f, 0.0009f}, 7.1792f},
        {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644f},
        {{22.7233f, 20.0904f, -46.694f}, {23.0331f, 14.973f, -42.5619f}, 2.0373f},
        {{2.0776f, 0.0795f, -1.135f}, {0.9033f, -0.0636f, -0.5514f}, 0.9082f},
        {{50.0f, 0.0f, 0.0f}, {50.0f, -1.0f, 2.0f}, 2.3669f},
    };
    for (const auto& [a, b, expected] : pairs) {
        BlockLook x, y;
        x.cells.fill(a);
        y.cells.fill(b);
        EXPECT_NEAR(look_distance(x, y), 16.0f * expected, 16.0f * 0.002f) << a[0] << " " << a[1] << " " << a[2];
        EXPECT_NEAR(look_distance(y, x), 16.0f * expected, 16.0f * 0.002f) << b[0] << " " << b[1] << " " << b[2];
    }
}

}  // namespace
