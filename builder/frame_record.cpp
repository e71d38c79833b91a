#include "frame_record.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "draw_chains.h"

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

namespace {

// The byte the screen holds at pattern (or colour) table offset n once the
// record is drawn: drawn's for the picture area, 0 (as start-up leaves the
// colours) outside it.
std::uint8_t after_record(const ScreenPicture& drawn, const PictureGeometry& geometry, bool colour, std::int64_t n)
{
    const std::int64_t g = n / 8;
    const std::int64_t bx = g % 32 - first_column_address(geometry) / 8;
    const std::int64_t by = g / 32 - (first_row_address(geometry) - 0x40);
    if (bx < 0 || bx >= geometry.columns || by < 0 || by >= geometry.rows) return 0;
    const auto at = static_cast<std::size_t>((by * 32 + bx) * 8 + n % 8);
    return colour ? drawn.colour[at] : drawn.pattern[at];
}

// A run of the patterns or colours of blocks blocks from block (bx, by) on:
// its period count, address and 11m + 8 bytes, the last few those of the
// blocks after it; a run that would pass the table's end starts earlier.
std::uint8_t* write_run(const ScreenPicture& drawn, const PictureGeometry& geometry, std::int32_t bx, std::int32_t by,
                        std::int64_t blocks, bool colour, std::uint8_t* out)
{
    constexpr std::int64_t table_bytes = 6144;
    const std::int64_t m = run_periods(blocks);
    const std::int64_t length = 11 * m + 8;
    const std::uint16_t address = block_write_address(geometry, bx, by);
    const std::int64_t start = std::min<std::int64_t>(address & 0x3FFF, table_bytes - length);
    const std::int64_t written = start + (colour ? 0x2000 : 0) + 0x4000;
    *out++ = static_cast<std::uint8_t>(m);
    *out++ = static_cast<std::uint8_t>(written & 0xFF);
    *out++ = static_cast<std::uint8_t>(written >> 8);
    for (std::int64_t n = 0; n < length; ++n) *out++ = after_record(drawn, geometry, colour, start + n);
    return out;
}

}  // namespace

WrittenRecord write_listed_record(const ChangedBlocks& changed, const ScreenPicture& picture,
                                  const PictureGeometry& geometry, std::int32_t duration, std::uint8_t* out)
{
    // The chains of changed blocks, in the area's order, with the tables
    // their blocks need: short ones listed, the others as runs.
    struct Chain {
        std::int32_t first, length;
        std::uint8_t parts;
    };
    std::vector<Chain> chains;
    for (std::int32_t by = 0; by < geometry.rows; ++by)
        for (std::int32_t bx = 0; bx < geometry.columns; ++bx) {
            // A chain goes on along the row, and on into the next when the
            // area is the screen's width (b then goes on from 31 to 32).
            const std::int32_t b = by * 32 + bx;
            if (!changed.flags[static_cast<std::size_t>(b)]) continue;
            const std::uint8_t parts = changed.parts[static_cast<std::size_t>(b)];
            if (!chains.empty() && chains.back().first + chains.back().length == b) {
                ++chains.back().length;
                chains.back().parts = static_cast<std::uint8_t>(chains.back().parts | parts);
            } else {
                chains.push_back({b, 1, parts});
            }
        }
    for (const Chain& chain : chains) {
        const ChainForm form = chain_form(chain.length, chain.parts);
        std::int32_t b = chain.first;
        if (form.listed) {
            for (; b < chain.first + chain.length; ++b) {
                const auto at = static_cast<std::size_t>(b) * 8;
                const std::uint16_t address = block_write_address(geometry, b % 32, b / 32);
                *out++ = listed_block_mark;
                *out++ = static_cast<std::uint8_t>(address & 0xFF);
                *out++ = static_cast<std::uint8_t>(address >> 8);
                std::memcpy(out, &picture.pattern[at], 8);
                std::memcpy(out + 8, &picture.colour[at], 8);
                out += 16;
            }
            continue;
        }
        for (const std::int64_t piece : chain_pieces(chain.length)) {
            for (const bool colour : {false, true})
                if (colour ? form.colours : form.patterns)
                    out = write_run(picture, geometry, b % 32, b / 32, piece, colour, out);
            b += static_cast<std::int32_t>(piece);
        }
    }
    *out++ = 0;  // no more items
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
        std::size_t at = 0;
        // Each run counts as the blocks its bytes fill, but a run of colours
        // that follows the run of patterns of the same blocks adds none.
        std::int64_t last_patterns = -1;  // table offset and length of the last run of patterns
        for (;;) {
            if (at + 2 >= stream.size()) return std::nullopt;
            const std::int64_t m = stream[at];
            if (m == 0) break;
            if (m == listed_block_mark) {
                ++r.changed;
                last_patterns = -1;
                at += listed_block_bytes;
                continue;
            }
            const std::int64_t offset = (stream[at + 1] | stream[at + 2] << 8) & 0x1FFF;
            const bool colours = (stream[at + 2] & 0x20) != 0;
            if (!colours || (offset << 8 | m) != last_patterns) r.changed += (11 * m + 8) / 8;
            last_patterns = colours ? -1 : offset << 8 | m;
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
