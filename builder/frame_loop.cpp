#include "frame_loop.h"

#include <algorithm>
#include <cstring>

#include "block_selection.h"
#include "frame_record.h"
#include "frame_timing.h"

bool commit_frame(const FrameLoopInputs& in, std::int32_t output_clock, std::int32_t write_position,
                  bool selection_frame, FrameLoopResult& result)
{
    // The image must hold the records so far and the sound they play; the
    // first frame that does not fit is dropped and ends the movie.
    const std::int32_t sound = sound_needed(output_clock, in.sound_file_length);
    if (std::int64_t{in.data_start} + write_position + sound > in.rom_size) {
        result.fits = false;
        return false;
    }
    if (result.frame_count == most_frames) {
        // Said of the series as a whole, which has no one file to name.
        result.fault = {"フレーム数が65535を超えます : more than 65535 frames", in.pictures.picture_path(),
                        FileError::none, "more than 65535 frames", "フレーム数が65535を超えます"};
        return false;
    }
    ++result.frame_count;
    if (selection_frame) ++result.selection_frames;
    result.stream_length = write_position;
    result.sound_length = sound;
    return true;
}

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
    // With frame_ticks of 9 or more the selection runs about once every
    // frame_ticks ticks; the frames between are fillers that change nothing.
    // The schedule grows by exactly the interval per selection frame, so a
    // late selection does not shift it.
    const std::int32_t selection_interval = p.frame_ticks;
    std::int64_t next_selection_tick = 0;
    std::int32_t write_position = 0;
    std::int32_t w = 0;
    FrameSources& sources = *work.sources;
    ChangedBlocks& changed = *work.changed;
    PictureGeometry series_geometry;

    while (w <= in.total_ticks) {
        const std::int32_t number = in.frame_schedule[static_cast<std::size_t>(w)];
        result.fault = in.pictures.load(number, *work.expansion, result.frame_count > 0 ? &series_geometry : nullptr,
                                        sources);
        if (result.fault.failed()) break;
        const PictureGeometry& geometry = sources.geometry;
        result.geometry = geometry;
        series_geometry = geometry;

        changed.clear();
        const bool selection_frame = p.frame_ticks <= 8 || w >= next_selection_tick;
        if (selection_frame)
            select_changed_blocks({geometry, sources.blocks, sources.current, *work.previous, work.distance, limits},
                                  *work.shadow, changed);

        const WrittenRecord record =
            write_frame_record(changed, sources.picture, geometry, unit, minimum_duration, p.psg_buffer_factor, timer,
                               work.frame_stream.get() + write_position);
        result.buffer_units = record.buffer_units;
        if (w >= next_selection_tick) next_selection_tick += selection_interval;
        write_position = static_cast<std::int32_t>(record.end - work.frame_stream.get());

        if (!commit_frame(in, w, write_position, selection_frame, result)) break;
        // Accepted: its bitmap is what the next frame's motion is measured
        // against, and its files are no longer needed.
        std::memcpy(work.previous.get(), &sources.current, sizeof(RgbFrame));
        work.pool.pool_release_all();
        w += record.duration;
    }
    result.output_clock = w;
    return result;
}
