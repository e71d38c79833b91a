// Conversions of extreme but legal WAV files: twenty minutes long, a single
// sample, a sample rate of 96000. Each output is checked byte for byte
// against the plain search, or against what a silent input must give.
#include <gtest/gtest.h>

#include "conversion_fixture.h"
#include "reference_search.h"
#include "test_signals.h"
#include "wav_bytes.h"

namespace {

ReferenceTables& reference_tables()
{
    static ReferenceTables tables;
    return tables;
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The header fields of a preview of n samples at the rate.
void expect_preview_header(const std::vector<std::uint8_t>& preview, std::uint32_t rate, std::uint32_t n)
{
    ASSERT_GE(preview.size(), 44u);
    EXPECT_EQ(std::string(preview.begin(), preview.begin() + 4), "RIFF");
    EXPECT_EQ(u32_at(preview, 4), 36 + 2 * n);
    EXPECT_EQ(std::string(preview.begin() + 8, preview.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32_at(preview, 16), 16u);
    EXPECT_EQ(u32_at(preview, 20), 1u | 1u << 16);  // PCM, one channel
    EXPECT_EQ(u32_at(preview, 24), rate);
    EXPECT_EQ(u32_at(preview, 28), 2 * rate);
    EXPECT_EQ(u32_at(preview, 32), 2u | 16u << 16);  // two bytes a frame, 16 bits
    EXPECT_EQ(std::string(preview.begin() + 36, preview.begin() + 40), "data");
    EXPECT_EQ(u32_at(preview, 40), 2 * n);
}

// The plain search's outputs for mono samples (the last one held for the
// three look-ahead positions past the end).
ReferenceOutputs reference_for(std::vector<std::int16_t> mono, std::uint32_t rate)
{
    const auto n = static_cast<std::int32_t>(mono.size());
    mono.insert(mono.end(), 3, mono.back());
    return reference_conversion(reference_tables(), mono, n, rate);
}

using ExtremeConversion = ConversionFolder;

// Twenty minutes of 8-bit mono at 7120 Hz, the rate at which the builder
// takes the stream: 8544000 samples of silence with a short tune at the very
// end. A silent stretch keeps the start triple, so the long file must give
// what a short file of the same ending gives, with its silence lengthened:
// the same table, zero bytes for the extra silence in the stream and
// previews of 1 in the preview.
TEST_F(ExtremeConversion, TwentyMinutesOfSoundGiveEveryOutputWhole)
{
    constexpr std::uint32_t rate = 7120;
    constexpr std::size_t n = 20 * 60 * rate;
    constexpr std::size_t tune_length = 1500;
    constexpr std::size_t short_silence = 2000;
    std::vector<std::uint8_t> tune;
    for (std::int16_t s : test_signals::music_like(tune_length, rate, 5))
        tune.push_back(static_cast<std::uint8_t>((s >> 8) + 128));

    std::vector<std::int16_t> short_mono(short_silence, 0);
    for (std::uint8_t u : tune) short_mono.push_back(static_cast<std::int16_t>((u - 128) * 256));
    const ReferenceOutputs expected = reference_for(short_mono, rate);
    const std::size_t extra = n - short_mono.size();

    {
        std::vector<std::uint8_t> frames(n, 128);
        std::copy(tune.begin(), tune.end(), frames.end() - static_cast<std::ptrdiff_t>(tune_length));
        write_file("long.wav", wav_bytes::make_wav(1, 8, rate, frames));
    }
    ASSERT_TRUE(convert("long.wav"));
    EXPECT_EQ(messages.texts, std::vector<std::string>{"終了しました"});
    EXPECT_EQ(progress.ticks, 2 * static_cast<long>(n));
    EXPECT_DOUBLE_EQ(progress.last_percent, 50.0 + static_cast<double>(n - 1) / n * 50.0);

    EXPECT_TRUE(read_file("psgtable.bin") == expected.table_file);
    {
        const std::vector<std::uint8_t> stream = read_file("long.bin");
        ASSERT_EQ(stream.size(), n);
        EXPECT_TRUE(std::all_of(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(extra),
                                [](std::uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::equal(stream.begin() + static_cast<std::ptrdiff_t>(extra), stream.end(),
                               expected.stream_file.begin(), expected.stream_file.end()));
    }
    const std::vector<std::uint8_t> preview = read_file("long_test.wav");
    ASSERT_EQ(preview.size(), 44 + 2 * n);
    expect_preview_header(preview, rate, static_cast<std::uint32_t>(n));
    bool silent_previews_are_one = true;
    for (std::size_t i = 0; i < extra; ++i)
        silent_previews_are_one = silent_previews_are_one && preview[44 + 2 * i] == 1 && preview[45 + 2 * i] == 0;
    EXPECT_TRUE(silent_previews_are_one);
    EXPECT_TRUE(std::equal(preview.begin() + 44 + 2 * static_cast<std::ptrdiff_t>(extra), preview.end(),
                           expected.preview_file.begin() + 44, expected.preview_file.end()));
}

// One frame in each layout: a one-byte stream and a 46-byte preview, the
// same as the plain search makes of the frame's mono sample.
TEST_F(ExtremeConversion, OneSampleInEachLayout)
{
    const struct {
        const char* layout;
        int channels;
        int bits;
        std::vector<std::uint8_t> frame;
        std::int16_t mono;
    } cases[] = {
        {"8-bit mono", 1, 8, {200}, (200 - 128) * 256},
        {"16-bit mono", 1, 16, wav_bytes::sixteen_bit({-12345}), -12345},
        {"8-bit stereo", 2, 8, {10, 250}, (10 + 250 - 256) * 128},
        {"16-bit stereo", 2, 16, wav_bytes::sixteen_bit({30000, -1}), 14999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        messages.texts.clear();
        write_file("one.wav", wav_bytes::make_wav(c.channels, c.bits, 7040, c.frame));
        ASSERT_TRUE(convert("one.wav"));
        EXPECT_EQ(messages.texts, std::vector<std::string>{"終了しました"});
        const ReferenceOutputs expected = reference_for({c.mono}, 7040);
        const std::vector<std::uint8_t> stream = read_file("one.bin");
        const std::vector<std::uint8_t> preview = read_file("one_test.wav");
        ASSERT_EQ(stream.size(), 1u);
        ASSERT_EQ(preview.size(), 46u);
        expect_preview_header(preview, 7040, 1);
        EXPECT_EQ(stream, expected.stream_file);
        EXPECT_EQ(preview, expected.preview_file);
        EXPECT_EQ(read_file("psgtable.bin"), expected.table_file);
    }
}

// A rate of 96000 (above 16 bits) reaches the preview whole, and stereo
// input at that rate converts like any other.
TEST_F(ExtremeConversion, SampleRateOf96000InStereo)
{
    constexpr std::uint32_t rate = 96000;
    constexpr std::size_t n = 3000;
    const std::vector<std::int16_t> left = test_signals::music_like(n, rate, 2);
    const std::vector<std::int16_t> right = test_signals::speech_like(n, rate, 3);
    for (const int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        std::vector<std::uint8_t> frames;
        std::vector<std::int16_t> mono;
        for (std::size_t i = 0; i < n; ++i) {
            if (bits == 8) {
                const auto l = static_cast<std::uint8_t>((left[i] >> 8) + 128);
                const auto r = static_cast<std::uint8_t>((right[i] >> 8) + 128);
                frames.insert(frames.end(), {l, r});
                mono.push_back(static_cast<std::int16_t>((l + r - 256) * 128));
            } else {
                wav_bytes::put(frames, static_cast<std::uint16_t>(left[i]), 2);
                wav_bytes::put(frames, static_cast<std::uint16_t>(right[i]), 2);
                mono.push_back(static_cast<std::int16_t>((left[i] + right[i]) >> 1));
            }
        }
        write_file("fast.wav", wav_bytes::make_wav(2, bits, rate, frames));
        ASSERT_TRUE(convert("fast.wav"));
        const std::vector<std::uint8_t> preview = read_file("fast_test.wav");
        ASSERT_EQ(preview.size(), 44 + 2 * n);
        expect_preview_header(preview, rate, n);
        const ReferenceOutputs expected = reference_for(mono, rate);
        EXPECT_TRUE(preview == expected.preview_file);
        EXPECT_TRUE(read_file("fast.bin") == expected.stream_file);
        EXPECT_TRUE(read_file("psgtable.bin") == expected.table_file);
    }
}

}  // namespace
