// The fast search against the plain depth-first one: all three outputs must
// match byte for byte on varied inputs, in every sample layout.
#include <functional>

#include "conversion_fixture.h"
#include "reference_search.h"
#include "test_signals.h"
#include "wav_bytes.h"

namespace {

using namespace test_signals;

struct Layout {
    int channels;
    int bits;
};

struct Case {
    const char* name;
    Layout layout;
    // Left and right channels (mono uses left).
    std::function<std::vector<std::int16_t>()> left;
    std::function<std::vector<std::int16_t>()> right;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::uint8_t as_8_bit(std::int16_t s) { return static_cast<std::uint8_t>((s >> 8) + 128); }

// The frames as the file holds them, and the mono signal they stand for.
void encode(const Case& c, std::vector<std::uint8_t>& frames, std::vector<std::int16_t>& mono)
{
    const auto left = c.left();
    const auto right = c.layout.channels == 2 ? c.right() : left;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (c.layout.bits == 8) {
            const int u0 = as_8_bit(left[i]), u1 = as_8_bit(right[i]);
            frames.push_back(static_cast<std::uint8_t>(u0));
            if (c.layout.channels == 2) frames.push_back(static_cast<std::uint8_t>(u1));
            mono.push_back(static_cast<std::int16_t>(c.layout.channels == 2 ? (u0 + u1 - 256) * 128 : (u0 - 128) * 256));
        } else {
            wav_bytes::put(frames, static_cast<std::uint16_t>(left[i]), 2);
            if (c.layout.channels == 2) wav_bytes::put(frames, static_cast<std::uint16_t>(right[i]), 2);
            mono.push_back(static_cast<std::int16_t>(c.layout.channels == 2 ? (left[i] + right[i]) >> 1 : left[i]));
        }
    }
}

const Layout mono16{1, 16}, mono8{1, 8}, stereo16{2, 16}, stereo8{2, 8};

const Case cases[] = {
    {"silence", mono16, [] { return constant(400, 0); }, nullptr},
    {"full_scale_up", mono16, [] { return constant(200, 32767); }, nullptr},
    {"full_scale_down", mono16, [] { return constant(200, -32768); }, nullptr},
    {"full_scale_swings", mono16,
     [] {
         std::vector<std::int16_t> s(300);
         for (std::size_t i = 0; i < s.size(); ++i) s[i] = (i / 3) % 2 ? 32767 : -32768;
         return s;
     },
     nullptr},
    {"sine_sweep", mono16, [] { return sine_sweep(200); }, nullptr},
    {"white_noise", mono16, [] { return white_noise(300); }, nullptr},
    {"music", mono16, [] { return music_like(4000); }, nullptr},
    {"speech", mono16, [] { return speech_like(3000); }, nullptr},
    {"few_triples", mono16, [] { return few_triples(600); }, nullptr},
    // From the triple taken for -20879, the three exact steps of -21845 lead
    // only to dead ends before -23076: no complete path, so the triple stays.
    {"no_path_after_exact_steps", mono16,
     [] { return std::vector<std::int16_t>{-20879, -20879, -21845, -21845, -21845, -23076, -23076, -23076, -23076}; },
     nullptr},
    {"music_8_bit", mono8, [] { return music_like(2000, 7040.0, 3); }, nullptr},
    {"noise_8_bit_stereo", stereo8, [] { return white_noise(200, 5); }, [] { return white_noise(200, 6); }},
    {"music_16_bit_stereo", stereo16, [] { return music_like(2000, 7040.0, 8); },
     [] { return speech_like(2000, 7040.0, 9); }},
    {"speech_8_bit_stereo", stereo8, [] { return speech_like(2000); }, [] { return sine_sweep(2000); }},
};

ReferenceTables& reference_tables()
{
    static ReferenceTables tables;
    return tables;
}

class FastSearchMatchesReference : public ConversionFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(FastSearchMatchesReference, AllThreeOutputsByteForByte)
{
    const Case& c = GetParam();
    std::vector<std::uint8_t> frames;
    std::vector<std::int16_t> mono;
    encode(c, frames, mono);
    write_file("input.wav", wav_bytes::make_wav(c.layout.channels, c.layout.bits, 7040, frames));

    ASSERT_TRUE(convert("input.wav"));

    const auto n = static_cast<std::int32_t>(mono.size());
    mono.insert(mono.end(), 3, mono.back());  // past the end the last sample holds
    const ReferenceOutputs expected = reference_conversion(reference_tables(), mono, n, 7040);
    EXPECT_TRUE(read_file("input_test.wav") == expected.preview_file);
    EXPECT_TRUE(read_file("input.bin") == expected.stream_file);
    EXPECT_TRUE(read_file("psgtable.bin") == expected.table_file);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FastSearchMatchesReference, ::testing::ValuesIn(cases),
                         [](const auto& input) { return std::string(input.param.name); });

}  // namespace
