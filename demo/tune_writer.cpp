#include "tune_writer.h"

#include <cmath>
#include <numbers>

#include "mono_wav.h"
#include "picture_pair_writer.h"

namespace {

double note_frequency(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

}  // namespace

double tune_value(double time)
{
    // Eighth notes at 120 beats a minute; C major arpeggios, bass on the beat.
    static const int melody[] = {-9, -5, -2, 3, -2, -5, -9, -5, -7, -4, 0, 3, 0, -4, -7, -4};
    static const int bass[] = {-33, -33, -28, -28};
    const double note_length = 0.25;
    const auto note = static_cast<std::size_t>(time / note_length);
    const double in_note = time - static_cast<double>(note) * note_length;
    const double lead_phase = std::fmod(time * note_frequency(melody[note % 16]), 1.0);
    const double lead = (lead_phase < 0.5 ? 1.0 : -1.0) * std::exp(-in_note * 8.0);
    const double bass_phase = time * note_frequency(bass[note / 4 % 4]);
    const double low = std::sin(2.0 * std::numbers::pi * bass_phase) *
                       std::exp(-(in_note + static_cast<double>(note % 4) * note_length) * 2.0);
    return (9000.0 * lead + 11000.0 * low) / 32768.0;
}

std::vector<std::int16_t> tune_samples(double seconds)
{
    const auto count = static_cast<std::size_t>(seconds * tune_sample_rate);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(32768.0 * tune_value(static_cast<double>(i) / tune_sample_rate));
    return samples;
}

bool write_tune_wav(const std::string& path, double seconds)
{
    return write_bytes(path, mono_wav_image(tune_samples(seconds), tune_sample_rate));
}
