#include "frame_loop.h"

#include <algorithm>
#include <cstring>

#include "block_selection.h"
#include "frame_timing.h"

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

FrameLoopResult run_frame_loop(const FrameLoopInputs& in, BuilderWorkspace& work)
{
    const BuildParameters& p = in.parameters;
    FrameLoopResult result;

    std::memset(work.shadow.get(), 0, sizeof(ScreenShadow));
    std::memset(work.previous.get(), 0, sizeof(RgbFrame));
    const SelectionLimits limits = selection_limits(p.image_error);
    const std::int32_t minimum_duration = std::min(p.frame_ticks, 9);
    const std::int64_t unit = cycle_unit(p.msx2, p.vdp_wait);
    FrameTimer timer(minimum_duration, p.draw_time_factor, p.fastest);
    std::int64_t next_selection_tick = 0;
    std::int32_t write_position = 0;
    std::int32_t w = 0;
    FrameSources& sources = *work.sources;
    ChangedBlocks& changed = *work.changed;
    PictureGeometry series_geometry;

    while (w <= in.total_ticks) {
        const std::int32_t number = in.frame_schedule[static_cast<std::size_t>(w)];
        result.result_message = load_frame_sources(work.pool, p.picture_path, number, *work.expansion,
                                                   result.frame_count > 0 ? &series_geometry : nullptr, sources);
        if (!result.result_message.empty()) break;
        const PictureGeometry& geometry = sources.geometry;
        result.geometry = geometry;
        series_geometry = geometry;

        changed.clear();
        const bool selection_frame = p.frame_ticks <= 8 || w >= next_selection_tick;
        if (selection_frame)
            select_changed_blocks({geometry, sources.blocks, sources.current, *work.previous, work.distance, limits},
                                  *work.shadow, changed);

        const std::int32_t bitmap_bits = (geometry.columns * geometry.rows + 7) / 8 * 8;
        const std::int32_t bitmap_bytes = bitmap_bits / 8;
        std::uint8_t* record = work.frame_stream.get() + write_position;
        write_change_bitmap(changed, geometry, record, bitmap_bytes);
        std::uint8_t* out = record + bitmap_bytes;

        result.buffer_units = buffer_units(bitmap_bits, minimum_duration, p.psg_buffer_factor);
        std::int64_t frame_cost = unit * bitmap_bits + refill_step_cycles * result.buffer_units + frame_fixed_cycles;
        for (std::size_t k = 0; k < changed.count; ++k) {
            const std::size_t b = changed.order[k];
            std::memcpy(out, &sources.picture.pattern[b * 8], 8);
            std::memcpy(out + 8, &sources.picture.colour[b * 8], 8);
            out += 16;
            frame_cost += unit;
        }
        const std::int32_t t = timer.duration(frame_cost);
        if (w >= next_selection_tick) next_selection_tick += p.frame_ticks;
        *out++ = static_cast<std::uint8_t>(t);
        write_position = static_cast<std::int32_t>(out - work.frame_stream.get());

        const std::int32_t sound = sound_needed(w, in.sound_file_length);
        if (std::int64_t{in.data_start} + write_position + sound > in.rom_size) {
            result.fits = false;
            break;
        }
        if (result.frame_count == most_frames) {
            result.result_message = "フレーム数が65535を超えます : more than 65535 frames";
            break;
        }

        std::memcpy(work.previous.get(), &sources.current, sizeof(RgbFrame));
        work.pool.pool_release_all();
        ++result.frame_count;
        if (selection_frame) ++result.selection_frames;
        result.stream_length = write_position;
        result.sound_length = sound;
        w += t;
    }
    result.output_clock = w;
    return result;
}
