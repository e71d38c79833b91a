#pragma once
// A short tune as a 16-bit mono WAV file at 7040 Hz, the rate the sound
// stream is made for.
#include <cstdint>
#include <string>
#include <vector>

constexpr int tune_sample_rate = 7040;

// A simple melody over a bass line: its value at a time in seconds, in -1..1.
double tune_value(double time);

// The tune's samples, seconds long.
std::vector<std::int16_t> tune_samples(double seconds);

bool write_tune_wav(const std::string& path, double seconds);
