#include "block_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// One 8 × 8 picture area (a single block, b = 0) under the MSX1 palette.
struct OneBlock {
    PictureGeometry geometry{8, 8, 8, 1, 1};
    std::unique_ptr<PictureBlocks> blocks = std::make_unique<PictureBlocks>();
    std::unique_ptr<RgbFrame> current = std::make_unique<RgbFrame>();
    std::unique_ptr<RgbFrame> previous = std::make_unique<RgbFrame>();
    std::unique_ptr<ScreenShadow> shadow = std::make_unique<ScreenShadow>();
    ColorDistanceTable distance{};

    OneBlock()
    {
        std::memset(blocks.get(), 0, sizeof(PictureBlocks));
        std::memset(current.get(), 0, sizeof(RgbFrame));
        std::memset(previous.get(), 0, sizeof(RgbFrame));
        std::memset(shadow.get(), 0, sizeof(ScreenShadow));
        build_color_distance_table(msx1_built_in_palette, distance);
    }
    // Marks pixels 0 to moved − 1 of the block (row by row) as moved in the
    // source bitmap, by 16 in one channel.
    void move_pixels(int moved)
    {
        for (int i = 0; i < moved; ++i)
            current->rows[static_cast<std::size_t>(i / 8)][static_cast<std::size_t>((i % 8) * 3 + 1)] = 16;
    }
    bool selected(double image_error)
    {
        const SelectionLimits limits = selection_limits(image_error);
        ChangedBlocks changed;
        changed.clear();
        select_changed_blocks({geometry, *blocks, *current, *previous, distance, limits}, *shadow, changed);
        return changed.count == 1;
    }
};

}  // namespace

TEST(SelectionLimits, FromImageError)
{
    const struct {
        double image_error;
        std::int64_t block, row;
    } cases[] = {{0.0, 0, 0}, {0.05, 3, 18}, {1.9, 121, 726}, {9999.0, 639936, 3839616}};
    for (const auto& c : cases) {
        const SelectionLimits limits = selection_limits(c.image_error);
        EXPECT_EQ(limits.block_error_limit, c.block);
        EXPECT_EQ(limits.row_error_limit, c.row);
        EXPECT_EQ(limits.pixel_threshold, 16);
    }
}

TEST(SelectChangedBlocks, BlockErrorAgainstLimitAndMotion)
{
    // Colours 14 (grey 5,5,5) and 15 (white) are 200 apart under MSX1; with
    // image error 3.140625, T = 201 and the row limit 1206 is never reached.
    const struct {
        int wrong_pixels;  // pixels of colour 15 where the shadow shows 14
        int moved;
        bool selected;
    } cases[] = {
        {2, 1, true},    // error 400 > 201, 63 unchanged pixels
        {2, 0, false},   // all 64 unchanged: no motion, no redraw
        {1, 64, false},  // error 200, not above T
        {2, 64, true},
    };
    for (const auto& c : cases) {
        OneBlock block;
        block.shadow->blocks[0].fill(14);
        block.blocks->blocks[0].fill(14);
        for (int i = 0; i < c.wrong_pixels; ++i) block.blocks->blocks[0][static_cast<std::size_t>(i * 8)] = 15;
        block.move_pixels(c.moved);
        EXPECT_EQ(block.selected(3.140625), c.selected) << c.wrong_pixels << ' ' << c.moved;
    }
}

TEST(SelectChangedBlocks, ExactlyTIsNotEnough)
{
    // Distance(15, 14) = 200 and distance(15, 11) = 30·1 + 59·1 + 11·3 = 122:
    // one pixel of each gives an error of 322. T = 322 keeps the block, 321
    // redraws it (63 unchanged pixels).
    for (const auto& [image_error, selected] : {std::pair{322.0 / 64.0, false}, std::pair{321.0 / 64.0, true}}) {
        OneBlock block;
        block.shadow->blocks[0][0] = 14;
        block.shadow->blocks[0][8] = 11;
        block.blocks->blocks[0][0] = 15;
        block.blocks->blocks[0][8] = 15;
        for (std::size_t i = 1; i < 64; ++i)
            if (i != 8) block.blocks->blocks[0][i] = block.shadow->blocks[0][i];
        block.move_pixels(1);
        ASSERT_EQ(block.distance[15 * 16 + 14] + block.distance[15 * 16 + 11], 322);
        EXPECT_EQ(block.selected(image_error), selected) << image_error;
    }
}

TEST(SelectChangedBlocks, FarOffRowForcesTheBlockWithoutMotion)
{
    // Default image error: T = 3, row limit 18. One pixel of distance 100 in a
    // row reaches the limit although nothing moved.
    OneBlock block;
    block.blocks->blocks[0][9] = 15;  // shadow holds 0; distance(15, 0) = 700
    EXPECT_TRUE(block.selected(0.05));
    EXPECT_EQ(block.shadow->blocks[0][9], 15);  // the shadow now shows the block
    EXPECT_FALSE(block.selected(0.05));          // and the same picture again changes nothing
}

TEST(SelectChangedBlocks, ZeroImageErrorRedrawsTheWholeAreaInVisitOrder)
{
    OneBlock block;
    block.geometry = {24, 16, 16, 3, 2};
    ChangedBlocks changed;
    changed.clear();
    const SelectionLimits limits = selection_limits(0.0);
    select_changed_blocks({block.geometry, *block.blocks, *block.current, *block.previous, block.distance, limits},
                          *block.shadow, changed);
    ASSERT_EQ(changed.count, 6u);
    const std::uint16_t expected[] = {0, 1, 2, 32, 33, 34};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(changed.order[k], expected[k]);
    EXPECT_FALSE(changed.flags[3]);
    EXPECT_FALSE(changed.flags[64]);
}

TEST(SelectChangedBlocks, FirstFrameAgainstBlack)
{
    // Against the all-zero previous frame, dark pixels (every channel below
    // 16) count as unchanged; the shadow starts at colour 0.
    OneBlock block;
    block.blocks->blocks[0].fill(1);  // black: distance 0 to colour 0
    EXPECT_FALSE(block.selected(0.05));
    block.blocks->blocks[0].fill(14);  // grey: every row far off
    EXPECT_TRUE(block.selected(0.05));
}
