#pragma once
// The engine's pace, as every program, test and benchmark reckons with it:
// the MSX's Z80 clock, one sound sample every SAMPLE_PERIOD T-states on every
// path of the engine (tied to its source in engine_timing.cpp), and the
// rates that follow from them.
#include <cstdint>

// T-states per second; the MSX's wait state on every opcode fetch included.
inline constexpr std::uint64_t msx_clock_hz = 3579545;

inline constexpr int sample_period_tstates = 509;

// A frame of the video signal, the engine's tick: 262 lines of 228 T-states
// at 60 Hz, 313 at 50 Hz. make's engine counts ticks of the 60 Hz length on
// both, so a clip's second lasts 60 × 59736 T-states.
inline constexpr std::uint64_t frame_tstates_60hz = 59736;
inline constexpr std::uint64_t frame_tstates_50hz = 71364;

// What each tick takes of make's engine's time: one sample period, in which
// its tick hook (entered in interrupt mode 2) sends the next sample itself,
// as the test machine measures it.
inline constexpr int make_engine_interrupt_tstates = sample_period_tstates;

// make's engine draws only the blocks its record lists, each in
// make_block_tstates with two of its samples (on an MSX1 at 60 or 50 Hz, and
// wherever each VDP access costs a wait state). A frame cycle takes
// make_cycle_fixed_tstates, 1018 per refill step and that per block; the
// first block's pattern sample comes make_first_block_tstates after the
// cycle's start and its refill steps. The test machine measures each figure.
inline constexpr int make_block_tstates = 1031;
// Between its blocks, in the area's order, a record may write runs of bytes
// into VRAM, each 11m + 8 bytes from one address on: make_run_tstates + m ×
// make_run_period_tstates with m + 1 samples, m from 1 to
// make_run_most_periods.
inline constexpr int make_run_tstates = 533;
inline constexpr int make_run_period_tstates = 514;
inline constexpr int make_run_most_periods = 40;
inline constexpr int make_cycle_fixed_tstates = 2495;
inline constexpr int make_first_block_tstates = 1677;

// 7032.5 samples a second; a WAV header holds whole hertz.
inline constexpr double engine_samples_per_second = static_cast<double>(msx_clock_hz) / sample_period_tstates;
inline constexpr int engine_sample_rate = 7033;

// The builder's count of stream bytes per second of clip time: a little more
// than the engine plays, so that the sound never runs out before the pictures.
inline constexpr double stream_bytes_per_second = 7120.0;

static_assert(engine_sample_rate == static_cast<int>(engine_samples_per_second + 0.5));
// The part of a tick past the first that make's engine counts at every
// 50 Hz interrupt, in 65536ths.
inline constexpr std::uint64_t fifty_hz_tick_fraction =
    static_cast<std::uint64_t>(65536.0 * frame_tstates_50hz / frame_tstates_60hz + 0.5) - 65536;
// Where make's engine starts that fraction at tick 1, so that at 50 Hz its
// count runs half an interrupt's ticks ahead: 65536 × (1 − 71364 / 59736 / 2).
inline constexpr std::uint64_t fifty_hz_first_fraction =
    static_cast<std::uint64_t>(65536.0 * (1.0 - 0.5 * frame_tstates_50hz / frame_tstates_60hz) + 0.5);
