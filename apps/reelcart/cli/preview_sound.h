#pragma once
// What a preview lets one hear of the PSG, tick by tick: the one place that
// turns the machine's PSG writes into the samples of sound.wav and of the
// preview video. For now the channel volumes sampled at each output sample
// (msx/psg_wav.h).
#include <cstdint>
#include <span>
#include <vector>

#include "psg.h"
#include "psg_wav.h"

inline constexpr int preview_sound_rate = wav_sample_rate;

class PreviewSound {
public:
    // Appends the samples due before end_clock, heard from writes (the PSG
    // log since the last call).
    void render(std::span<const PsgWrite> writes, std::uint64_t end_clock, std::vector<std::int16_t>& out)
    {
        sampler_.feed(writes, end_clock, out);
    }

private:
    PsgVolumeSampler sampler_{preview_sound_rate};
};
