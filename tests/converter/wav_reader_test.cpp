#include "wav_reader.h"

#include <gtest/gtest.h>

#include "wav_bytes.h"

namespace {

using wav_bytes::put;
using wav_bytes::put_chunk;
using wav_bytes::put_id;

// The image as load_whole_file leaves it: the file, then 4096 zero bytes.
WavContents read(const std::vector<std::uint8_t>& file, WavReading reading = WavReading::as_fixed)
{
    std::vector<std::uint8_t> image = file;
    image.resize(file.size() + 4096, 0);
    return read_wav(image.data(), static_cast<std::int32_t>(file.size()), reading);
}

std::vector<std::uint8_t> header_until_wave()
{
    std::vector<std::uint8_t> out;
    put_id(out, "RIFF");
    put(out, 0, 4);  // the RIFF size is never looked at
    put_id(out, "WAVE");
    return out;
}

TEST(ReadWav, FindsTheChunksOfACanonicalFile)
{
    const auto file = wav_bytes::make_wav(1, 16, 7040, std::vector<std::uint8_t>(20, 0));
    const WavContents wav = read(file);
    ASSERT_EQ(wav.message, "");
    EXPECT_EQ(wav.data_start, 44);
    EXPECT_EQ(wav.sample_count, 10);
    EXPECT_EQ(wav.format.channels, 1);
    EXPECT_EQ(wav.format.bits_per_sample, 16);
    EXPECT_EQ(wav.format.sample_rate, 7040u);
}

TEST(ReadWav, StepsOverOtherChunksAndKeepsALargeSampleRate)
{
    auto file = header_until_wave();
    put_chunk(file, "LIST", std::vector<std::uint8_t>(10, 'x'));
    put_chunk(file, "fmt ", wav_bytes::format_body(1, 2, 96000, 16));
    put_chunk(file, "fact", std::vector<std::uint8_t>(4, 0));
    put_chunk(file, "data", std::vector<std::uint8_t>(9, 0));  // two frames and a stray byte
    const WavContents wav = read(file);
    ASSERT_EQ(wav.message, "");
    EXPECT_EQ(wav.format.sample_rate, 96000u);
    EXPECT_EQ(wav.sample_count, 2);
    EXPECT_EQ(wav.data_start, static_cast<std::int32_t>(file.size() - 9));
}

TEST(ReadWav, UsesOnlyTheDeclaredDataLength)
{
    auto file = wav_bytes::make_wav(1, 8, 8000, std::vector<std::uint8_t>(6, 0));
    file.resize(file.size() + 100, 0);  // bytes after the data chunk are ignored
    EXPECT_EQ(read(file).sample_count, 6);
}

TEST(ReadWav, AcceptsADataChunkShorterThanOneFrame)
{
    const WavContents wav = read(wav_bytes::make_wav(2, 16, 8000, {1, 2, 3}));
    EXPECT_EQ(wav.message, "");
    EXPECT_EQ(wav.sample_count, 0);
}

// Each way a file is refused, with the message it gets and the fault the
// command line names.
struct Refusal {
    const char* name;
    std::vector<std::uint8_t> file;
    std::string_view message;
    WavFault fault;
};

std::vector<Refusal> refusals()
{
    std::vector<Refusal> cases;
    const std::string_view unusable = wav_not_usable_message;
    cases.push_back({"empty", {}, unusable, WavFault::too_short});
    cases.push_back({"fifteen_bytes", std::vector<std::uint8_t>(15, 'W'), unusable, WavFault::too_short});

    auto no_wave = wav_bytes::make_wav(1, 16, 8000, std::vector<std::uint8_t>(4, 0));
    std::memcpy(no_wave.data() + 8, "WAVF", 4);
    cases.push_back({"no_wave_mark", no_wave, unusable, WavFault::no_wave_mark});

    // A filler chunk that pushes the format chunk's header to offset 1024.
    auto late = header_until_wave();
    put_chunk(late, "JUNK", std::vector<std::uint8_t>(1024 - 20, 0));
    put_chunk(late, "fmt ", wav_bytes::format_body(1, 1, 8000, 16));
    put_chunk(late, "data", std::vector<std::uint8_t>(4, 0));
    cases.push_back({"format_chunk_beyond_1024_bytes", late, unusable, WavFault::no_format_chunk});

    auto data_first = header_until_wave();
    put_chunk(data_first, "data", std::vector<std::uint8_t>(4, 0));
    put_chunk(data_first, "fmt ", wav_bytes::format_body(1, 1, 8000, 16));
    cases.push_back({"data_before_format", data_first, unusable, WavFault::no_data_chunk});

    // An odd-sized chunk with its pad byte: the walk reads the next header one
    // byte early and never finds "data".
    auto padded = header_until_wave();
    put_chunk(padded, "fmt ", wav_bytes::format_body(1, 1, 8000, 16));
    put_chunk(padded, "LIST", std::vector<std::uint8_t>(3, 'x'));
    padded.push_back(0);
    put_chunk(padded, "data", std::vector<std::uint8_t>(4, 0));
    cases.push_back({"pad_byte_after_odd_chunk", padded, unusable, WavFault::no_data_chunk});

    // A size that would wrap a 32-bit position back into the window.
    auto huge = header_until_wave();
    put_chunk(huge, "fmt ", wav_bytes::format_body(1, 1, 8000, 16));
    put_id(huge, "JUNK");
    put(huge, 0xFFFFFFE0u, 4);
    put_chunk(huge, "data", std::vector<std::uint8_t>(4, 0));
    cases.push_back({"huge_chunk_size", huge, unusable, WavFault::no_data_chunk});

    cases.push_back({"floating_point", wav_bytes::make_wav(1, 32, 8000, std::vector<std::uint8_t>(8, 0), 3), unusable, WavFault::not_pcm});
    cases.push_back({"extensible", wav_bytes::make_wav(1, 16, 8000, std::vector<std::uint8_t>(8, 0), 65534), unusable, WavFault::not_pcm});
    cases.push_back({"three_channels", wav_bytes::make_wav(3, 16, 8000, std::vector<std::uint8_t>(6, 0)), unusable, WavFault::channels});
    cases.push_back({"twenty_four_bits", wav_bytes::make_wav(1, 24, 8000, std::vector<std::uint8_t>(6, 0)), unusable, WavFault::bits});

    auto long_data = wav_bytes::make_wav(1, 16, 8000, std::vector<std::uint8_t>(8, 0));
    long_data.resize(long_data.size() - 1);
    cases.push_back({"data_longer_than_file", long_data, wav_bad_length_message, WavFault::data_truncated});
    return cases;
}

class ReadWavRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ReadWavRefuses, WithItsMessage)
{
    const WavContents wav = read(GetParam().file);
    EXPECT_EQ(wav.message, GetParam().message);
    EXPECT_EQ(wav.fault, GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadWavRefuses, ::testing::ValuesIn(refusals()),
                         [](const auto& input) { return std::string(input.param.name); });

// The command line also reads what common tools write: a data length left as
// a streaming mark, and the pad byte behind an odd-sized chunk. The dialog's
// reading refuses both; other faults stay faults either way.
TEST(ReadWav, TolerantReadingTakesStreamedLengthsAndPadBytes)
{
    const std::vector<std::uint8_t> samples{1, 0, 2, 0, 3, 0};
    const auto streamed = [&samples](std::uint32_t mark) {
        auto file = wav_bytes::make_wav(1, 16, 8000, samples);
        for (int b = 0; b < 4; ++b) file[40 + b] = static_cast<std::uint8_t>(mark >> (8 * b));
        return file;
    };
    auto padded = header_until_wave();
    put_chunk(padded, "fmt ", wav_bytes::format_body(1, 1, 8000, 16));
    put_chunk(padded, "LIST", std::vector<std::uint8_t>(3, 'x'));
    padded.push_back(0);
    put_chunk(padded, "fact", std::vector<std::uint8_t>(1, 7));
    padded.push_back(0);
    put_chunk(padded, "data", samples);
    auto short_data = wav_bytes::make_wav(1, 16, 8000, samples);
    short_data.resize(short_data.size() - 2);
    // The data chunk's header is cut off inside its length field, which the
    // zero slack completes; nothing of the data is there to stream.
    auto cut_header = streamed(0xFFFFFFFFu);
    cut_header.resize(42);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        WavFault fixed_fault;
        WavFault tolerant_fault;
        std::int32_t samples;  // read tolerantly
        bool streamed;
        bool pad_skipped;
    };
    const Case cases[] = {
        {"all_ones", streamed(0xFFFFFFFFu), WavFault::data_truncated, WavFault::none, 3, true, false},
        {"sox_mark", streamed(0x7FFFF000u), WavFault::data_truncated, WavFault::none, 3, true, false},
        {"pad_bytes", padded, WavFault::no_data_chunk, WavFault::none, 3, false, true},
        {"data_cut_short", short_data, WavFault::data_truncated, WavFault::data_truncated, 0, false, false},
        {"header_cut_off", cut_header, WavFault::data_truncated, WavFault::data_truncated, 0, false, false},
        {"canonical", wav_bytes::make_wav(1, 16, 8000, samples), WavFault::none, WavFault::none, 3, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.file).fault, c.fixed_fault) << c.name;
        const WavContents wav = read(c.file, WavReading::tolerant);
        EXPECT_EQ(wav.fault, c.tolerant_fault) << c.name;
        if (c.tolerant_fault != WavFault::none) continue;
        EXPECT_EQ(wav.message, "") << c.name;
        EXPECT_EQ(wav.sample_count, c.samples) << c.name;
        EXPECT_EQ(wav.data_start + 6, static_cast<std::int32_t>(c.file.size())) << c.name;
        EXPECT_EQ(wav.streamed_length, c.streamed) << c.name;
        EXPECT_EQ(wav.pad_byte_skipped, c.pad_skipped) << c.name;
    }
}

struct Normalisation {
    int channels;
    int bits;
    std::vector<std::uint8_t> frame;
    std::int16_t sample;
};

TEST(NormaliseSamples, MakesOneSignedSamplePerFrameInEachLayout)
{
    const Normalisation cases[] = {
        {1, 8, {0}, -32768},         {1, 8, {255}, 32512},         {1, 8, {128}, 0},
        {1, 16, {0x00, 0x80}, -32768}, {1, 16, {0xFF, 0x7F}, 32767}, {1, 16, {0xFE, 0xFF}, -2},
        {2, 8, {0, 0}, -32768},      {2, 8, {255, 255}, 32512},    {2, 8, {128, 128}, 0},
        {2, 8, {129, 128}, 128},
        {2, 16, {0x00, 0x80, 0x01, 0x80}, -32768},  // (-32768, -32767)
        {2, 16, {0x01, 0x00, 0x00, 0x00}, 0},       // (1, 0)
        {2, 16, {0xFF, 0xFF, 0x00, 0x00}, -1},      // (-1, 0)
        {2, 16, {0xFF, 0x7F, 0xFF, 0x7F}, 32767},
    };
    for (const auto& c : cases) {
        // Two frames, so that the step from one frame to the next is checked too.
        std::vector<std::uint8_t> bytes = c.frame;
        bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
        WavFormat format{1, static_cast<std::uint16_t>(c.channels), 8000, static_cast<std::uint16_t>(c.bits)};
        std::int16_t samples[3] = {7, 7, 7};
        normalise_samples(format, bytes.data(), 2, samples);
        EXPECT_EQ(samples[0], c.sample) << c.channels << " channels, " << c.bits << " bits";
        EXPECT_EQ(samples[1], c.sample);
        EXPECT_EQ(samples[2], 7) << "wrote past the samples";
    }
}

}  // namespace
