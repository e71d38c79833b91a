#pragma once
// One frame record in the stream: the change bitmap of the picture area, the
// 16 bytes of each changed block, and the duration, priced in the engine's
// cycles: U per bitmap bit and per changed block, 1018 per refill step, 4072
// per frame.
#include <cstdint>
#include <optional>
#include <span>

#include "block_selection.h"
#include "frame_sources.h"
#include "frame_timing.h"

struct WrittenRecord {
    std::uint8_t* end;           // the byte after the record
    std::int32_t buffer_units;   // D
    std::int32_t duration;       // t, in ticks
};

// Appends the record at out, taking each changed block's bytes from picture.
// (The standard engine's record.)
WrittenRecord write_frame_record(const ChangedBlocks& changed, const ScreenPicture& picture,
                                 const PictureGeometry& geometry, std::int64_t unit, std::int32_t minimum_duration,
                                 double psg_buffer_factor, FrameTimer& timer, std::uint8_t* out);

// make's engine reads the changed blocks as a list instead, chain by chain
// in the area's order (draw_chains.h), so that it draws the screen from top
// to bottom: a short chain's blocks each as listed_block_mark, its VRAM
// write address (low byte first) and its 16 bytes; a longer chain as runs
// of bytes, each its period count m, address and 11m + 8 bytes; then a 0,
// the duration, and last the refill steps of the record that follows (the
// first record's are in the header; the last record's, for a repeat, are
// the first's). Blocks left as they are take no byte and no time.
// picture holds what the screen shows once the record is drawn, for the
// whole area: a run's last bytes rewrite the blocks after it as they are.
inline constexpr std::uint8_t listed_block_mark = 0xFF;
inline constexpr std::size_t listed_block_bytes = 19;
constexpr std::int64_t listed_record_bytes(std::int64_t chain_bytes) { return chain_bytes + 3; }
// The next record's refill steps are written later, with set_next_refill.
WrittenRecord write_listed_record(const ChangedBlocks& changed, const ScreenPicture& picture,
                                  const PictureGeometry& geometry, std::int32_t duration, std::uint8_t* out);
void set_next_refill(const WrittenRecord& record, std::int32_t refill_steps);
void set_listed_duration(WrittenRecord& record, std::int32_t duration);

// What a record in a built stream holds, read back for either engine's
// records: the blocks it changes, its length in bytes and its duration.
struct RecordExtent {
    std::int64_t changed = 0;
    std::int64_t bytes = 0;
    std::int32_t duration = 0;
};
// Nothing when the record runs past the stream's end.
std::optional<RecordExtent> record_extent(std::span<const std::uint8_t> stream, bool listed,
                                          std::int32_t bitmap_bytes);
