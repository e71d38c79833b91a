#include "frame_record.h"

#include <bit>
#include <cstring>

#include "screen_placement.h"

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

WrittenRecord write_listed_record(const ChangedBlocks& changed, const ScreenPicture& picture,
                                  const PictureGeometry& geometry, std::int32_t duration, std::uint8_t* out)
{
    *out++ = static_cast<std::uint8_t>(changed.count & 0xFF);
    *out++ = static_cast<std::uint8_t>(changed.count >> 8);
    for (std::size_t k = 0; k < changed.count; ++k) {
        const std::size_t b = changed.order[k];
        const std::uint16_t address = block_write_address(geometry, static_cast<std::int32_t>(b % 32),
                                                          static_cast<std::int32_t>(b / 32));
        *out++ = static_cast<std::uint8_t>(address & 0xFF);
        *out++ = static_cast<std::uint8_t>(address >> 8);
        std::memcpy(out, &picture.pattern[b * 8], 8);
        std::memcpy(out + 8, &picture.colour[b * 8], 8);
        out += 16;
    }
    *out++ = 0;  // no runs
    *out++ = static_cast<std::uint8_t>(duration);
    *out++ = 0;  // the next record's refill steps
    return {out, 0, duration};
}

void set_next_refill(const WrittenRecord& record, std::int32_t refill_steps)
{
    record.end[-1] = static_cast<std::uint8_t>(refill_steps);
}

void set_listed_duration(WrittenRecord& record, std::int32_t duration)
{
    record.end[-2] = static_cast<std::uint8_t>(duration);
    record.duration = duration;
}

std::optional<RecordExtent> record_extent(std::span<const std::uint8_t> stream, bool listed,
                                          std::int32_t bitmap_bytes)
{
    RecordExtent r;
    // The duration is the last byte, or the one before the next record's
    // refill steps in make's records.
    std::size_t from_end = 1;
    if (listed) {
        if (stream.size() < 2) return std::nullopt;
        r.changed = stream[0] | stream[1] << 8;
        auto at = static_cast<std::size_t>(2 + 18 * r.changed);
        // Each run counts as the blocks its bytes fill.
        for (;;) {
            if (at >= stream.size()) return std::nullopt;
            const std::int64_t m = stream[at];
            if (m == 0) break;
            r.changed += (11 * m + 8) / 8;
            at += static_cast<std::size_t>(3 + 11 * m + 8);
        }
        r.bytes = static_cast<std::int64_t>(at) + 3;
        from_end = 2;
    } else {
        const auto head = static_cast<std::size_t>(bitmap_bytes);
        if (stream.size() < head) return std::nullopt;
        for (std::size_t k = 0; k < head; ++k) r.changed += std::popcount(stream[k]);
        r.bytes = bitmap_bytes + 16 * r.changed + 1;
    }
    if (static_cast<std::size_t>(r.bytes) > stream.size()) return std::nullopt;
    r.duration = stream[static_cast<std::size_t>(r.bytes) - from_end];
    return r;
}
