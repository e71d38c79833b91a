#pragma once
// A video's sound as the engine plays it: the file's first audio stream
// decoded, mixed to mono, band-limited and resampled to the engine's rate.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine_timing.h"
#include "pcm_resampler.h"


struct SoundTrack {
    bool present = false;      // false: the file has no audio stream
    std::vector<float> samples;  // mono, full scale ±1, at the requested rate
    int skipped_packets = 0;   // packets the decoder refused
    std::string codec;
};

// Reads the sound from start seconds on, for at most length seconds
// (everything to the end when length is negative), at sample_rate. A file
// without sound is no error: present stays false. Returns "" or what is
// wrong (without the path).
std::string read_sound_track(const std::string& path, double start, double length, int sample_rate,
                             SoundTrack& track);

// A resampler of mono 16-bit sound to another rate, band-limited for it, fed
// a piece at a time: trivox convert --resample takes a WAV at any rate to the
// engine's this way. nullptr when the rates cannot be resampled.
std::unique_ptr<PcmResampler> open_pcm_resampler(int from_rate, int to_rate);
