#include "frame_record.h"

#include <cstring>

namespace {

// Writes the change bitmap of the picture area in the compact numbering.
void write_change_bitmap(const ChangedBlocks& changed, const PictureGeometry& geometry, std::uint8_t* out,
                         std::int32_t bitmap_bytes)
{
    std::memset(out, 0, static_cast<std::size_t>(bitmap_bytes));
    std::int32_t i = 0;
    for (std::int32_t by = 0; by < geometry.rows; ++by)
        for (std::int32_t bx = 0; bx < geometry.columns; ++bx, ++i)
            if (changed.flags[static_cast<std::size_t>(by * 32 + bx)])
                out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | 0x80 >> (i % 8));
}

}  // namespace

WrittenRecord write_frame_record(const ChangedBlocks& changed, const ScreenPicture& picture,
                                 const PictureGeometry& geometry, std::int64_t unit, std::int32_t minimum_duration,
                                 double psg_buffer_factor, FrameTimer& timer, std::uint8_t* out)
{
    const std::int32_t bitmap_bits = (geometry.columns * geometry.rows + 7) / 8 * 8;
    write_change_bitmap(changed, geometry, out, bitmap_bits / 8);
    out += bitmap_bits / 8;

    const std::int32_t units = buffer_units(bitmap_bits, minimum_duration, psg_buffer_factor);
    std::int64_t frame_cost = unit * bitmap_bits + refill_step_cycles * units + frame_fixed_cycles;
    for (std::size_t k = 0; k < changed.count; ++k) {
        const std::size_t b = changed.order[k];
        std::memcpy(out, &picture.pattern[b * 8], 8);
        std::memcpy(out + 8, &picture.colour[b * 8], 8);
        out += 16;
        frame_cost += unit;
    }
    const std::int32_t t = timer.duration(frame_cost);
    *out++ = static_cast<std::uint8_t>(t);
    return {out, units, t};
}
