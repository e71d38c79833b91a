#pragma once
// The frame loop of the paced block choice, beside the exact one of
// frame_loop.h and with the same inputs and results. It writes the same
// frame records, so any engine plays them, but chooses their blocks for the
// viewer:
// - the image's room left after the sound is spread over the whole clip, with
//   a reserve that lets a hard cut be redrawn at once, so the clip is never
//   cut short by " data over ";
// - the blocks whose redraw brings the screen nearest to the source go first
//   (measured by CIEDE2000 on 4 × 4 cells), and blocks that would barely change
//   what the viewer sees wait;
// - each block comes from the picture due in the middle of the time it will
//   be on screen (which lasts until a later record redraws it), counting
//   from the moment the engine draws it, so that the drawing lag does not
//   show as a delay.
#include "build_parameters.h"
#include "colour_model.h"
#include "frame_loop.h"
#include "frame_timing.h"

#include <vector>

// What a record of the paced loop costs make's engine, which draws the
// blocks its record changes and nothing else (draw_chains.h), for a picture area of
// area_blocks blocks. Each frame cycle waits for its record's tick, then
// refills the sound buffer with as many steps as the record asks for, then
// draws: a record that changes little spends little on its refill too.
class PacedRecordCost {
public:
    PacedRecordCost(const BuildParameters& p, std::int32_t area_blocks);
    // The duration the frame timing gives a record that draws for
    // draw_cycles (draw_chains.h): its refill and its drawing, and one wait
    // pass for the tick to be seen, so that the next record is never due
    // before this one is drawn.
    std::int32_t ticks(std::int64_t draw_cycles) const;
    // The same for the clip's first record, which begins after the interrupt
    // that starts the engine's clock; a tick more covers that.
    std::int32_t first_ticks(std::int64_t draw_cycles) const;
    std::int32_t minimum_duration() const { return minimum_duration_; }
    // Whether a record that draws for draw_cycles may last duration ticks,
    // however short: its refill and drawing over, one wait pass left.
    bool lasts(std::int64_t draw_cycles, std::int32_t duration) const;
    // The fewest refill steps whose sound lasts a record that draws for
    // draw_cycles and is shown for duration ticks; 0 when no refill holds
    // that much.
    std::int32_t refill_steps(std::int64_t draw_cycles, std::int32_t duration) const;
    // The same for the duration ticks() gives it.
    std::int32_t settled_refill_steps(std::int64_t draw_cycles) const;
    // From a record's tick to the moment it is half drawn, for a record
    // with the duration ticks() gives it.
    double half_drawn_ticks(std::int64_t draw_cycles) const;
    // From the end of the wait to the first block's sound sample.
    static std::int64_t first_block_cycles(std::int32_t refill_steps)
    {
        return refill_step_cycles * refill_steps + make_first_block_tstates;
    }

private:
    std::int32_t settled_ticks(std::int64_t draw_cycles, double extra_cycles) const;
    std::int64_t busy_cycles(std::int64_t draw_cycles, std::int32_t refill_steps) const;

    std::int32_t minimum_duration_;
    double draw_time_factor_;
    std::vector<std::int32_t> ticks_;         // by draw cycles, in steps
    std::vector<std::int32_t> refill_steps_;  // the same, for those ticks
};

// How many pictures a clip must open with, all the same as its first, for
// the engine to have drawn that picture whole when the clip's own time
// begins: the first record redraws every block of the area, which takes
// longer than a picture lasts, and a clip that starts on a half-drawn
// screen looks wrong from its first moment.
// The form gives the timing settings (ticks, factors, MSX2, VDP wait).
std::int32_t lead_in_pictures(const BuildForm& form, std::int32_t columns, std::int32_t rows, double picture_rate);

FrameLoopResult run_paced_frame_loop(const FrameLoopInputs& in, const Palette16& working_palette,
                                     BuilderWorkspace& work);
