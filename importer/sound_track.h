#pragma once
// A video's sound as the engine plays it: the file's first audio stream
// decoded, mixed to mono, band-limited and resampled to the engine's rate.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The engine sends a sample every 509 T-states of the 3579545 Hz clock,
// 7032.5 a second; a WAV header holds whole hertz.
inline constexpr int engine_sample_rate = 7033;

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

// The samples as 16-bit values, count of them: the loudest peak raised or
// lowered to just under full scale (the PSG's few levels need all the range
// they can get), cut or padded with silence to count.
std::vector<std::int16_t> to_pcm16(const std::vector<float>& samples, std::size_t count);

// A 16-bit mono WAV file image of the samples.
std::vector<std::uint8_t> mono_wav_image(const std::vector<std::int16_t>& samples, int sample_rate);

// Mono 16-bit samples at another rate, band-limited for it: trivox convert
// --resample takes a WAV at any rate to the engine's this way.
std::vector<std::int16_t> resample_pcm16(std::span<const std::int16_t> samples, int from_rate, int to_rate);
