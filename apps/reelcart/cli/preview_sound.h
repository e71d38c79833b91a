#pragma once
// What a preview lets one hear of the PSG, tick by tick: the one place that
// turns the machine's PSG writes into the samples of sound.wav, of the
// preview video and of the player: each write at its T-state, the staircase
// band-limited below the stream's Nyquist frequency (common/heard_sound.h),
// as the cartridge really sounds; at half scale, so that the low-pass's
// ringing never clips, and without the steady level the volumes stand on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "heard_band.h"
#include "heard_sound.h"
#include "psg.h"
#include "psg_wav.h"

inline constexpr int preview_sound_rate = wav_sample_rate;

class PreviewSound {
public:
    // Appends the samples the writes (the PSG log since the last call) settle
    // by end_clock: all but the low-pass's reach, a few milliseconds, which
    // the next call or finish brings.
    void render(std::span<const PsgWrite> writes, std::uint64_t end_clock, std::vector<std::int16_t>& out)
    {
        const std::size_t from = out.size();
        heard_.feed(writes, out);
        heard_.hold_to(end_clock, out);
        take_steady_level(out, from);
    }
    // The rest, up to end_clock.
    void finish(std::uint64_t end_clock, std::vector<std::int16_t>& out)
    {
        const std::size_t from = out.size();
        heard_.finish(end_clock, out);
        take_steady_level(out, from);
    }

private:
    // A high-pass far below hearing (about 5 Hz at 44.1 kHz).
    void take_steady_level(std::vector<std::int16_t>& out, std::size_t from)
    {
        for (std::size_t n = from; n < out.size(); ++n) {
            steady_ += (out[n] - steady_) / 1400.0;
            out[n] = static_cast<std::int16_t>(std::lround(std::clamp(out[n] - steady_, -32768.0, 32767.0)));
        }
    }

    PsgLogRenderer heard_{0, preview_sound_rate, engine_listening_band, 0.5};
    double steady_ = -16384.0;  // the silent start's level at half scale
};
