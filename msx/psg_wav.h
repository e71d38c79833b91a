#pragma once
// The sound of the PSG's volume registers: at every output sample the three
// channel volumes (registers 8, 9, 10, low four bits) as the log has them at
// that moment, turned into levels by the converter's level table and summed,
// minus 32768, as one signed 16-bit sample. This is the converter's own
// model of the sound, so a preview sounds as the converter heard it. Tones,
// noise and envelopes are not rebuilt.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "psg.h"

inline constexpr int wav_sample_rate = 44100;

// Turns the log into samples piece by piece, so that a long run can drop
// each piece of the log once it is heard. Output sample n is taken at clock
// n * 3579545 / sample_rate; all volumes are 0 before the first write.
class PsgVolumeSampler {
public:
    explicit PsgVolumeSampler(int sample_rate = wav_sample_rate) : rate_(static_cast<std::uint64_t>(sample_rate)) {}
    // Appends to out every sample taken before end_clock. writes must follow
    // those fed before, and end_clock must not go back.
    void feed(std::span<const PsgWrite> writes, std::uint64_t end_clock, std::vector<std::int16_t>& out);

private:
    std::uint64_t rate_;
    std::uint64_t next_sample_ = 0;
    std::array<int, 3> volumes_{};
};

// Samples from clock 0 up to end_clock, holding each value until the next
// write.
std::vector<std::int16_t> render_psg_volumes(std::span<const PsgWrite> log, std::uint64_t end_clock,
                                             int sample_rate = wav_sample_rate);

// A 16-bit mono PCM WAV; empty on success, else the message naming path.
std::string write_wav(std::span<const std::int16_t> samples, int sample_rate, const std::string& path);
