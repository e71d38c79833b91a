#pragma once
// How long each frame stays on screen, from the Z80 cycles the playback engine
// spends on its record: 1018 cycles per sound-buffer refill step of 34 bytes,
// U per change-bitmap bit and again per changed block, 4072 per frame.
// The order of every double operation is fixed: the results reach the image,
// and another order can change them by one.
#include <cstdint>

#include "engine_timing.h"

constexpr double z80_clock = static_cast<double>(msx_clock_hz);  // cycles per second
constexpr std::int64_t refill_step_cycles = 1018;
constexpr double sound_bytes_per_refill_step = 34.0;
constexpr double samples_per_refill_step = 2.0;
constexpr std::int64_t frame_fixed_cycles = 4072;

// U: 509 cycles with the MSX2 or VDP-wait timing, else 499.
std::int64_t cycle_unit(bool msx2, bool vdp_wait);

// D, the refill steps per frame (19 to 60) for a change bitmap of bitmap_bits
// bits, the least duration r and the buffer factor F.
std::int32_t buffer_units(std::int32_t bitmap_bits, std::int32_t minimum_duration, double psg_buffer_factor);

// Sound bytes the frames due before tick w + 12 play: trunc((w + 12) / 60 × 7120),
// at most the length of the sound file.
std::int32_t sound_needed(std::int32_t output_clock, std::int32_t sound_file_length);

// Turns frame costs into durations of whole ticks, never less than r.
// In the fastest mode only the running total of the estimates is rounded, so
// that the rounding of each frame does not add up.
class FrameTimer {
public:
    FrameTimer(std::int32_t minimum_duration, double draw_time_factor, bool fastest)
        : minimum_duration_(minimum_duration), draw_time_factor_(draw_time_factor), fastest_(fastest)
    {
    }
    std::int32_t duration(std::int64_t frame_cost);

private:
    std::int32_t minimum_duration_;  // r
    double draw_time_factor_;        // G
    bool fastest_;
    double cycle_total_ = 0.0;
    std::int64_t tick_sum_ = 0;  // the output clock of the next frame
};
