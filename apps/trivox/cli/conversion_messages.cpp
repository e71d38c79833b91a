/*
 * Words the English phrases for a refused WAV and for a sample rate that does not suit the engine.
 * Both functions return their text without printing it, and an empty string means there is nothing
 * to report.
 */
#include "conversion_messages.h"

#include <cstdio>

#include "engine_timing.h"

namespace {
// Closer than this, the difference is not worth a warning.
constexpr double tolerated_ratio = 1.1;

// std::to_string would give six decimals; this rounds to the number asked for, so fixed(6.27, 1)
// is "6.3".
std::string fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
}  // namespace

std::string wav_fault_text(const WavContents& wav)
{
    const WavFormat& format = wav.format;
    switch (wav.fault) {
    case WavFault::none: return {};
    case WavFault::too_short: return "not a WAV file: shorter than 16 bytes";
    case WavFault::no_wave_mark: return "not a RIFF WAVE file (no \"WAVE\" mark in its first 1024 bytes)";
    case WavFault::no_format_chunk: return "no format chunk (\"fmt \") in the first 1024 bytes";
    case WavFault::no_data_chunk: return "no data chunk (\"data\") after the format chunk in the first 1024 bytes";
    case WavFault::not_pcm:
        if (format.format_tag == 3) return "float samples; only 8- or 16-bit integer PCM is read";
        if (format.format_tag == 0xFFFE)
            return "extensible format (tag 0xFFFE); only plain 8- or 16-bit PCM (tag 1) is read";
        return "not PCM (format tag " + std::to_string(format.format_tag) + "); only 8- or 16-bit PCM is read";
    case WavFault::channels:
        return std::to_string(format.channels) + " channels; only mono or stereo is read";
    case WavFault::bits:
        return std::to_string(format.bits_per_sample) + "-bit samples; only 8- or 16-bit is read";
    case WavFault::data_truncated:
        return "truncated data chunk: it declares more bytes than the file holds";
    }
    // Reached for a value that no case names; having no default lets the compiler point out an
    // enumerator missing above.
    return {};
}

std::string sample_rate_warning(std::uint32_t sample_rate)
{
    const double ratio = sample_rate / engine_samples_per_second;
    // The band is symmetric as a ratio: with the engine at 7033 Hz, rates from about 6394 to 7736
    // Hz pass without a warning.
    if (ratio <= tolerated_ratio && ratio >= 1.0 / tolerated_ratio) return {};
    // Zero is tested first because 1.0 / ratio would divide by zero. At 44100 Hz the ratio is
    // about 6.27, "about 6.3 times too slow"; a low rate is inverted so that the number shown is
    // above 1.
    const std::string pace = sample_rate == 0 ? "not at all"
                             : ratio > 1.0    ? "about " + fixed(ratio, 1) + " times too slow"
                                              : "about " + fixed(1.0 / ratio, 1) + " times too fast";
    const std::string engine_rate = std::to_string(engine_sample_rate) + " Hz";
    return "sample rate " + std::to_string(sample_rate) + " Hz is far from the engine's " + engine_rate +
           ": the cartridge will play it " + pace + "; use --resample to convert it to " + engine_rate;
}
