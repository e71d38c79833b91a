#pragma once
// Generated test signals, shared by the tests and the benchmark: each gives n
// signed 16-bit samples, the same on every run.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace test_signals {

inline std::int16_t clip(double x)
{
    return static_cast<std::int16_t>(std::lround(std::fmax(-32768.0, std::fmin(32767.0, x))));
}

// A small deterministic generator (64-bit LCG, top bits).
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    std::uint32_t next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    double uniform() { return next() / 2147483648.0 * 2.0 - 1.0; }  // -1 to 1

private:
    std::uint64_t state_;
};

inline std::vector<std::int16_t> constant(std::size_t n, std::int16_t value)
{
    return std::vector<std::int16_t>(n, value);
}

// Full-scale white noise: every sample independent of the last.
inline std::vector<std::int16_t> white_noise(std::size_t n, std::uint64_t seed = 1)
{
    Noise noise(seed);
    std::vector<std::int16_t> out(n);
    for (auto& s : out) s = static_cast<std::int16_t>(noise.next() >> 15);
    return out;
}

// Recording-like: sound whose level is mostly far below its rare peaks,
// as in recorded music (Laplacian samples, their treble softened), its
// loudest sample at full scale.
inline std::vector<std::int16_t> peaking_rarely(std::size_t n, std::uint64_t seed = 17)
{
    Noise noise(seed);
    std::vector<double> x(n);
    double held = 0, peak = 1e-9;
    for (double& v : x) {
        const double u = noise.uniform();
        const double laplacian = (u < 0 ? 1.0 : -1.0) * std::log(1.0 - std::fabs(u) + 1e-12);
        v = held = 0.6 * held + 0.4 * laplacian;
        peak = std::max(peak, std::fabs(v));
    }
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = clip(32767 * x[i] / peak);
    return out;
}

// A sine sweeping from 20 Hz to half the sample rate at 0.9 of full scale.
inline std::vector<std::int16_t> sine_sweep(std::size_t n, double rate = 7040.0)
{
    std::vector<std::int16_t> out(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double frequency = 20.0 + (rate / 2 - 20.0) * static_cast<double>(i) / static_cast<double>(n);
        phase += 2 * std::numbers::pi * frequency / rate;
        out[i] = clip(0.9 * 32767 * std::sin(phase));
    }
    return out;
}

// Music-like: a bass line and a chord of three voices with harmonics, notes
// changing every quarter second with a decaying envelope, plus a little noise.
inline std::vector<std::int16_t> music_like(std::size_t n, double rate = 7040.0, std::uint64_t seed = 7)
{
    static const double scale[] = {110.0, 123.47, 130.81, 146.83, 164.81, 174.61, 196.0, 220.0};
    Noise noise(seed);
    std::vector<std::int16_t> out(n);
    const auto note_length = static_cast<std::size_t>(rate / 4);
    double f[4] = {55, 220, 277, 330};
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t in_note = i % note_length;
        if (in_note == 0) {
            f[0] = scale[noise.next() % 8] / 2;
            for (int v = 1; v < 4; ++v) f[v] = scale[noise.next() % 8] * (1 + v / 2);
        }
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::exp(-3.0 * static_cast<double>(in_note) / rate);
        double x = 0.35 * std::sin(2 * std::numbers::pi * f[0] * t);
        for (int v = 1; v < 4; ++v) {
            x += envelope * (0.15 * std::sin(2 * std::numbers::pi * f[v] * t) + 0.05 * std::sin(4 * std::numbers::pi * f[v] * t));
        }
        out[i] = clip(32767 * (x + 0.01 * noise.uniform()));
    }
    return out;
}

// Speech-like: bursts of voiced sound (a buzz through a soft filter) and of
// hiss, with quiet gaps between them.
inline std::vector<std::int16_t> speech_like(std::size_t n, double rate = 7040.0, std::uint64_t seed = 11)
{
    Noise noise(seed);
    std::vector<std::int16_t> out(n);
    double filtered = 0;
    const auto syllable = static_cast<std::size_t>(rate / 6);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t part = (i / syllable) % 4;
        const double t = static_cast<double>(i) / rate;
        double x = 0;
        if (part == 0 || part == 2) {  // voiced: a 140 Hz buzz
            x = std::fmod(t * 140.0, 1.0) < 0.1 ? 1.0 : -0.11;
        } else if (part == 1) {  // hiss
            x = 0.4 * noise.uniform();
        }
        filtered += 0.3 * (x - filtered);
        out[i] = clip(20000 * filtered + 30 * noise.uniform());
    }
    return out;
}

// Drum-like: a kick (a falling 150-50 Hz thump) on every beat, a snare
// (noise with a short tone) on the off-beats and closed hi-hat ticks between,
// each struck hard and decaying fast, at 120 beats a minute.
inline std::vector<std::int16_t> drum_like(std::size_t n, double rate = 7040.0, std::uint64_t seed = 13)
{
    Noise noise(seed);
    std::vector<std::int16_t> out(n);
    const auto beat = static_cast<std::size_t>(rate / 2);
    const auto tick = beat / 4;
    double kick_phase = 0;
    double hat = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double in_beat = static_cast<double>(i % beat) / rate;
        const double in_tick = static_cast<double>(i % tick) / rate;
        const bool snare_beat = (i / beat) % 2 == 1;
        double x = 0;
        if (!snare_beat) {
            kick_phase += 2 * std::numbers::pi * (50.0 + 100.0 * std::exp(-in_beat * 30.0)) / rate;
            x += 0.8 * std::exp(-in_beat * 8.0) * std::sin(kick_phase);
        } else {
            kick_phase = 0;
            x += std::exp(-in_beat * 18.0) * (0.45 * noise.uniform() + 0.2 * std::sin(2 * std::numbers::pi * 190.0 * in_beat));
        }
        const double white = noise.uniform();
        hat = white - hat * 0.6;  // tilted towards the top
        x += 0.12 * std::exp(-in_tick * 60.0) * hat;
        out[i] = clip(32767 * x);
    }
    return out;
}

// A slow square wave between two levels: the first pass uses only a handful
// of triples, so the volume table repeats its last entry.
inline std::vector<std::int16_t> few_triples(std::size_t n)
{
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = (i / 50) % 2 == 0 ? 8000 : -12000;
    return out;
}

}  // namespace test_signals
