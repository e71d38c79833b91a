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
#include "colour_model.h"
#include "frame_loop.h"

FrameLoopResult run_paced_frame_loop(const FrameLoopInputs& in, const Palette16& working_palette,
                                     BuilderWorkspace& work);
