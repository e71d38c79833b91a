#pragma once
// The frame loop of the paced block choice, beside the exact one of
// frame_loop.h and with the same inputs and results. It writes the same
// frame records, so any engine plays them, but chooses their blocks for the
// viewer:
// - the image's room left after the sound is spread over the whole clip, with
//   a reserve that lets a hard cut be redrawn at once, so the clip is never
//   cut short by " data over ";
// - the blocks whose redraw brings the screen nearest to the source go first
//   (measured on 2 × 2 cells in OKLab), and blocks that would barely change
//   what the viewer sees wait;
// - each block comes from the picture due in the middle of the time it will
//   be on screen, counting from the moment the engine draws it, so that the
//   drawing lag does not show as a delay.
#include "build_parameters.h"
#include "colour_model.h"
#include "frame_loop.h"
#include "frame_timing.h"

// What a record of the paced loop costs make's engine, which draws the
// blocks its record lists and nothing else, for a picture area of
// area_blocks blocks.
class PacedRecordCost {
public:
    PacedRecordCost(const BuildParameters& p, std::int32_t area_blocks);
    // The duration the frame timing gives a record of changed blocks.
    std::int32_t ticks(std::int64_t changed) const;
    // The same for the clip's first record, which the engine begins only
    // after a whole frame cycle of its own (the refill and the fixed part)
    // and up to a tick into its count, and which must make up for that
    // before the next one is due.
    std::int32_t first_ticks(std::int64_t changed) const;
    std::int32_t minimum_duration() const { return minimum_duration_; }
    // D, the refill steps of every frame cycle.
    std::int32_t buffer_units() const { return buffer_units_; }
    // From the frame cycle's start to the first block's sound sample.
    std::int64_t first_block_cycles() const { return refill_cycles_ + make_first_block_tstates; }
    // A frame cycle plays the sound its refill copied: from the end of one
    // record's drawing, through the wait for its ticks, to the end of the
    // next one's, and through the next refill too, during which the engine
    // still reads the half this one filled. A longer cycle would play what
    // is left in that half from before. The cycle's ticks that sound covers,
    // and the ticks the engine draws a record of changed blocks in.
    double cycle_sound_ticks() const { return cycle_sound_ticks_; }
    double drawing_ticks(std::int64_t changed) const;

private:
    std::int32_t minimum_duration_;
    std::int32_t buffer_units_;
    std::int64_t refill_cycles_;
    double cycle_sound_ticks_;
    std::int64_t base_cost_;
    double draw_time_factor_;
};

// How many pictures a clip must open with, all the same as its first, for
// the engine to have drawn that picture whole when the clip's own time
// begins: the first record redraws every block of the area, which takes
// longer than a picture lasts, and a clip that starts on a half-drawn
// screen looks wrong from its first moment.
// The form gives the timing settings (ticks, factors, MSX2, VDP wait).
std::int32_t lead_in_pictures(const BuildForm& form, std::int32_t area_blocks, double picture_rate);

FrameLoopResult run_paced_frame_loop(const FrameLoopInputs& in, const Palette16& working_palette,
                                     BuilderWorkspace& work);
