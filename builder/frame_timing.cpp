#include "frame_timing.h"

#include <algorithm>

std::int64_t cycle_unit(bool msx2, bool vdp_wait) { return msx2 || vdp_wait ? sample_period_tstates : 499; }

std::int32_t buffer_units(std::int32_t bitmap_bits, std::int32_t minimum_duration, double psg_buffer_factor)
{
    // The sound played while the bitmap is scanned twice at 499 cycles a bit
    // (whatever U is), plus 0.05 s; and the sound played during r ticks plus
    // 0.05 s. Both scaled by F, in refill steps, plus 5 steps of reserve.
    const double scan =
        ((static_cast<double>(bitmap_bits) * 499.0 * 2.0 / z80_clock + 0.05) * stream_bytes_per_second *
             psg_buffer_factor + 33.0) / 34.0;
    const double shortest =
        (psg_buffer_factor * ((static_cast<double>(minimum_duration) / 60.0 + 0.05) * stream_bytes_per_second) +
         33.0) / 34.0;
    const std::int32_t d1 = static_cast<std::int32_t>(scan) + 5;
    const std::int32_t d2 = static_cast<std::int32_t>(shortest) + 5;
    return std::min(std::max(d1, d2), 60);
}

std::int32_t sound_needed(std::int32_t output_clock, std::int32_t sound_file_length)
{
    const auto needed =
        static_cast<std::int32_t>(static_cast<double>(output_clock + 12) / 60.0 * stream_bytes_per_second);
    return std::min(needed, sound_file_length);
}

std::int32_t FrameTimer::duration(std::int64_t frame_cost)
{
    if (!fastest_) {
        const auto t = static_cast<std::int32_t>(static_cast<double>(frame_cost) * draw_time_factor_ / z80_clock *
                                                     60.0 + 0.99);
        return std::max(t, minimum_duration_);
    }
    frame_cost += frame_fixed_cycles;
    cycle_total_ = static_cast<double>(frame_cost) * draw_time_factor_ + cycle_total_;
    auto t = static_cast<std::int32_t>(static_cast<std::int64_t>(cycle_total_ / z80_clock * 60.0 + 0.99) - tick_sum_);
    if (t < minimum_duration_) {
        t = minimum_duration_;
        // A frame held longer than its estimate lends no time to later frames.
        cycle_total_ = static_cast<double>(tick_sum_ + minimum_duration_) * z80_clock / 60.0;
    }
    tick_sum_ += t;
    return t;
}
