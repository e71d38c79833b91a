#pragma once
// The frame loop: walks the movie's output time in ticks; for each frame it
// loads the picture due at the frame's start, selects the blocks to redraw,
// appends the frame record with its duration and tests whether the image
// still holds the stream and the sound played so far.
//
// A frame record is the change bitmap (K bytes, block i = by × C + bx in bit
// 7 − i mod 8 of byte i / 8), 16 bytes per changed block (8 pattern bytes,
// then 8 colour bytes), and the duration in ticks (one byte, 1 to 16).
#include <cstdint>
#include <span>
#include <string>

#include "build_parameters.h"
#include "builder_workspace.h"
#include "fault.h"
#include "frame_sources.h"

struct FrameLoopInputs {
    const BuildParameters& parameters;
    const PictureSource& pictures;
    std::int32_t total_ticks;
    std::span<const std::int32_t> frame_schedule;  // total_ticks + 1 entries
    std::int32_t sound_file_length;
    std::int32_t data_start;  // first byte of the frame stream in the image
    std::int32_t rom_size;
};

struct FrameLoopResult {
    Fault fault;  // a picture that failed to load, or one frame too many
    std::int32_t stream_length = 0;
    std::int32_t sound_length = 0;
    std::int32_t frame_count = 0;
    std::int32_t selection_frames = 0;
    bool fits = true;
    std::int32_t buffer_units = 0;  // D of the last frame processed
    PictureGeometry geometry;       // of the last bitmap loaded
    std::int32_t output_clock = 0;
};

// A build can hold this many frames: the image counts them in 16 bits.
constexpr std::int32_t most_frames = 65535;

// The end of a frame's pass, once its record is written up to write_position:
// counts it in when the image still holds the records and the sound they
// play; false when it ends the loop instead (not fitting, or one frame too
// many, which sets the message).
bool commit_frame(const FrameLoopInputs& in, std::int32_t output_clock, std::int32_t write_position,
                  bool selection_frame, FrameLoopResult& result);

// Fills the workspace's frame stream; the expansion and distance tables must
// be built. Resets the screen shadow and the previous picture first.
FrameLoopResult run_frame_loop(const FrameLoopInputs& in, BuilderWorkspace& work);
