// trivox keeps Qt and FFmpeg out of every command that needs neither: a
// conversion of a WAV at the engine's rate (exact or --quality), --version,
// a refusal. Only --resample opens FFmpeg's resampler, which shows that the
// dynamic loader's report would list those libraries if they were loaded.
#include <cmath>
#include <string>
#include <vector>

#include "conversion_fixture.h"
#include "program_run.h"
#include "wav_bytes.h"

namespace {

// A quarter second of a 440 Hz tone, 16-bit mono at rate.
std::vector<std::uint8_t> tone_wav(std::uint32_t rate)
{
    std::vector<std::int16_t> tone(rate / 4);
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = static_cast<std::int16_t>(9000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(n) /
                                                              static_cast<double>(rate)));
    return wav_bytes::make_wav(1, 16, rate, wav_bytes::sixteen_bit(tone));
}

class ProgramLibraries : public ConversionFolder {};

TEST_F(ProgramLibraries, OnlyResamplingLoadsFfmpegAndNothingLoadsQt)
{
    write_file("engine_rate.wav", tone_wav(7033));
    write_file("cd_rate.wav", tone_wav(22050));
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        bool opens_ffmpeg;
    } cases[] = {
        {{"convert", "engine_rate.wav"}, 0, false},
        {{"convert", "--quality", "engine_rate.wav"}, 0, false},
        {{"--version"}, 0, false},
        {{"convert", "--help"}, 0, false},
        {{"convert", "missing.wav"}, 1, false},
        {{"convert", "--resample", "cd_rate.wav"}, 0, true},
    };
    for (const auto& row : cases)
        expect_libraries(TRIVOX_PATH, row.arguments, row.exit_code, row.opens_ffmpeg, {"libavutil", "libswresample"});
}

}  // namespace
