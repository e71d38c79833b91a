#pragma once
// One frame record in the stream: the change bitmap of the picture area, the
// 16 bytes of each changed block, and the duration, priced in the engine's
// cycles: U per bitmap bit and per changed block, 1018 per refill step, 4072
// per frame.
#include <cstdint>

#include "block_selection.h"
#include "frame_sources.h"
#include "frame_timing.h"

struct WrittenRecord {
    std::uint8_t* end;           // the byte after the record
    std::int32_t buffer_units;   // D
    std::int32_t duration;       // t, in ticks
};

// Appends the record at out, taking each changed block's bytes from picture.
WrittenRecord write_frame_record(const ChangedBlocks& changed, const ScreenPicture& picture,
                                 const PictureGeometry& geometry, std::int64_t unit, std::int32_t minimum_duration,
                                 double psg_buffer_factor, FrameTimer& timer, std::uint8_t* out);
