#include "block_selection.h"

namespace {

// Pixels of the block whose three channels each moved by less than the
// threshold since the previous accepted frame.
int count_unchanged_pixels(const RgbFrame& current, const RgbFrame& previous, std::int32_t bx, std::int32_t by,
                           int threshold)
{
    int unchanged = 0;
    for (std::int32_t y = by * 8; y < by * 8 + 8; ++y) {
        const std::uint8_t* now = &current.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(bx * 24)];
        const std::uint8_t* before = &previous.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(bx * 24)];
        for (int x = 0; x < 8; ++x, now += 3, before += 3) {
            bool still = true;
            for (int channel = 0; channel < 3; ++channel) {
                const int moved = now[channel] - before[channel];
                still = still && moved < threshold && -moved < threshold;
            }
            unchanged += still ? 1 : 0;
        }
    }
    return unchanged;
}

}  // namespace

SelectionLimits selection_limits(double image_error)
{
    SelectionLimits limits;
    limits.block_error_limit = static_cast<std::int64_t>(64.0 * image_error);
    limits.row_error_limit = 6 * limits.block_error_limit;
    return limits;
}

void select_changed_blocks(const SelectionInputs& in, ScreenShadow& shadow, ChangedBlocks& changed)
{
    for (std::int32_t by = 0; by < in.geometry.rows; ++by)
        for (std::int32_t bx = 0; bx < in.geometry.columns; ++bx) {
            const auto b = static_cast<std::size_t>(by * 32 + bx);
            const auto& wanted = in.blocks.blocks[b];
            auto& shown = shadow.blocks[b];

            std::int64_t block_error = 0;
            bool far_off_row = false;
            for (std::size_t n = 0; n < 8; ++n) {
                std::int64_t row_error = 0;
                for (std::size_t c = 0; c < 8; ++c)
                    row_error += in.distance[static_cast<std::size_t>(wanted[n * 8 + c] * 16 + shown[n * 8 + c])];
                far_off_row = far_off_row || row_error >= in.limits.row_error_limit;
                block_error += row_error;
            }
            // The motion count is only needed when the row test did not decide.
            const bool redraw =
                far_off_row ||
                (block_error > in.limits.block_error_limit &&
                 count_unchanged_pixels(in.current, in.previous, bx, by, in.limits.pixel_threshold) < 64);
            if (!redraw) continue;
            changed.flags[b] = true;
            changed.order[changed.count++] = static_cast<std::uint16_t>(b);
            shown = wanted;
        }
}
