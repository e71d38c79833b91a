// The quality search reads its input a piece at a time and hands the stream
// on a stretch at a time: what it finds must be what the whole signal gives.
//   - the trellis's decisions, taken as final a look-back behind the newest
//     sample, are the path of the whole signal;
//   - the targets made from a window of samples are the emphasis of the
//     whole signal, by its definition;
//   - a WAV file converted through the files, whatever its layout and
//     however it is read, resampled or not, gives the bytes of the search
//     over its samples held in memory, odd inputs included.
#include <gtest/gtest.h>

#include <cmath>

#include "conversion_fixture.h"
#include "mono_wav.h"
#include "period_levels.h"
#include "quality_search.h"
#include "quality_target.h"
#include "resampled_samples.h"
#include "table_refinement.h"
#include "test_signals.h"
#include "trellis_search.h"
#include "wav_bytes.h"
#include "wav_file_samples.h"

namespace {

constexpr double rate = 7033.0;

struct Proceed : ProgressSink {
    void open_progress() override {}
    ProgressAnswer progress_tick(double) override { return ProgressAnswer::proceed; }
    void close_progress() override {}
};

std::vector<std::int16_t> square(std::size_t n, std::size_t half_period)
{
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = (i / half_period) % 2 ? std::int16_t{32767} : std::int16_t{-32768};
    return out;
}

struct Signal {
    const char* name;
    std::vector<std::int16_t> samples;
};

std::vector<Signal> signals(std::size_t n)
{
    return {
        {"music", test_signals::music_like(n, rate)},
        {"speech", test_signals::speech_like(n, rate)},
        {"drums", test_signals::drum_like(n, rate)},
        {"chirp", test_signals::sine_sweep(n, rate)},
        {"white noise", test_signals::white_noise(n)},
        {"full-scale square, 1.2 kHz", square(n, 3)},
    };
}

TEST(QualityInPieces, DecisionsALookBackBehindAreTheWholeSignalsPath)
{
    constexpr std::size_t n = 9000;  // four stretches handed on before the last
    const PeriodLevels levels = period_levels();
    for (const Signal& signal : signals(n)) {
        SpanSamples source(signal.samples);
        const std::vector<double> targets = QualityTarget(source, target_shape(source), true).all();
        const std::vector<VolumeTriple> entries = initial_entries(levels, targets);
        const auto target = [&](std::size_t i) { return targets[i]; };
        const auto go_on = [](std::size_t) { return true; };
        std::vector<std::uint8_t> windowed(n), whole(n);
        std::vector<std::size_t> stretches;
        const auto take = [&, at = std::size_t{0}](std::span<const std::uint8_t> stretch) mutable {
            std::copy(stretch.begin(), stretch.end(), windowed.begin() + static_cast<std::ptrdiff_t>(at));
            at += stretch.size();
            stretches.push_back(stretch.size());
            return true;
        };
        ASSERT_TRUE(TrellisSearch(levels, entries).run(n, target, take, go_on));
        ASSERT_TRUE(TrellisSearch(levels, entries, n).run(n, target, whole, go_on));
        EXPECT_EQ(stretches, (std::vector<std::size_t>{1024, 1024, 1024, 1024, 1024, 1024, 1024, 1832})) << signal.name;
        EXPECT_EQ(windowed, whole) << signal.name;
    }
}

TEST(QualityInPieces, TargetsAreTheEmphasisOfTheWholeSignal)
{
    constexpr std::size_t n = 20000;  // more than two of the target's reading windows
    const std::span<const double> taps = emphasis_taps();
    const auto half = static_cast<std::ptrdiff_t>(taps.size() / 2);
    for (const Signal& signal : signals(n)) {
        SpanSamples source(signal.samples);
        const TargetShape shape = target_shape(source);
        double mean = 0;
        for (std::int16_t s : signal.samples) mean += s;
        mean /= n;
        EXPECT_DOUBLE_EQ(shape.mean, mean) << signal.name;
        // Without the fade in, centre + gain x emphasis, the signal held at its mean past both ends.
        const std::vector<double> targets = QualityTarget(source, shape, false).all();
        double worst = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double sum = 0;
            for (std::ptrdiff_t k = -half; k <= half; ++k) {
                const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + k;
                const bool outside = j < 0 || j >= static_cast<std::ptrdiff_t>(n);
                const double x = outside ? mean : signal.samples[static_cast<std::size_t>(j)];
                sum += taps[static_cast<std::size_t>(k + half)] * (x - mean);
            }
            worst = std::max(worst, std::fabs(targets[i] - (shape.centre + shape.gain * sum)));
        }
        EXPECT_LT(worst, 1e-6) << signal.name;
    }
}

using QualityFromFile = ConversionFolder;

// The bytes of a conversion in memory, as the files hold them.
struct Expected {
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> preview;
    std::vector<std::uint8_t> table;
};

Expected in_memory(const std::vector<std::int16_t>& samples, std::uint32_t sample_rate,
                   VolumeWriteDelays delays = standard_write_delays)
{
    Proceed progress;
    QualityConversion out;
    EXPECT_TRUE(convert_for_quality(samples, progress, out, delays));
    Expected expected{out.stream, mono_wav_image(out.preview, static_cast<int>(sample_rate)),
                      std::vector<std::uint8_t>(volume_table_file_size)};
    write_volume_table_planes(out.table, expected.table.data());
    return expected;
}

TEST_F(QualityFromFile, GivesTheBytesOfTheSearchInMemory)
{
    std::vector<std::uint8_t> stereo_8_bit;
    std::vector<std::int16_t> stereo_8_bit_mono;
    for (std::int16_t s : test_signals::music_like(5000, rate)) {
        const auto left = static_cast<std::uint8_t>((s >> 8) + 128);
        const auto right = static_cast<std::uint8_t>(255 - left);
        stereo_8_bit.insert(stereo_8_bit.end(), {left, right});
        stereo_8_bit_mono.push_back(static_cast<std::int16_t>((left + right - 256) * 128));
    }
    const struct {
        const char* name;
        std::vector<std::uint8_t> wav;
        std::vector<std::int16_t> samples;  // as the search takes them
    } cases[] = {
        {"no samples", wav_bytes::make_wav(1, 16, 7033, {}), {}},
        {"one sample", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit({1000})), {1000}},
        {"two samples", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit({-32768, 32767})), {-32768, 32767}},
        {"three samples", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit({-32768, 32767, 0})),
         {-32768, 32767, 0}},
        {"silence", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(test_signals::constant(3000, 0))),
         test_signals::constant(3000, 0)},
        {"full scale up", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(test_signals::constant(3000, 32767))),
         test_signals::constant(3000, 32767)},
        {"full-scale square, 88 Hz", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(square(7033, 40))),
         square(7033, 40)},
        {"8-bit stereo music", wav_bytes::make_wav(2, 8, 7033, stereo_8_bit), stereo_8_bit_mono},
        // Longer than the table learns on: the final search reads the file again.
        {"music, 6 s", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(test_signals::music_like(42000, rate))),
         test_signals::music_like(42000, rate)},
    };
    for (const auto& c : cases) {
        write_file("clip.wav", c.wav);
        const Expected expected = in_memory(c.samples, 7033);
        for (const bool together : {false, true}) {
            ConversionOptions how;
            how.quality_search = true;
            how.replace_outputs_together = together;
            ConversionReport report;
            messages = {};
            ASSERT_TRUE(run_conversion_with_options("clip.wav", progress, messages, how, report)) << c.name;
            EXPECT_EQ(messages.texts, std::vector<std::string>{"終了しました"}) << c.name;
            EXPECT_TRUE(read_file("clip.bin") == expected.stream) << c.name;
            EXPECT_TRUE(read_file("clip_test.wav") == expected.preview) << c.name;
            EXPECT_TRUE(read_file("psgtable.bin") == expected.table) << c.name;
            EXPECT_EQ(files(), (std::vector<std::string>{"clip.bin", "clip.wav", "clip_test.wav", "psgtable.bin"}))
                << c.name;
        }
    }
}

// For make's cartridges the search and the preview follow make's engine,
// whose writes come sooner: other bytes than the standard engine's.
TEST_F(QualityFromFile, FollowsTheEngineThatWillPlayIt)
{
    const std::vector<std::int16_t> music = test_signals::music_like(7033, rate);
    write_file("clip.wav", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(music)));
    const Expected standard = in_memory(music, 7033);
    const Expected made = in_memory(music, 7033, make_write_delays);
    EXPECT_NE(made.stream, standard.stream);
    ConversionOptions how;
    how.quality_search = true;
    how.engine = EngineVariant::make;
    ConversionReport report;
    ASSERT_TRUE(run_conversion_with_options("clip.wav", progress, messages, how, report));
    EXPECT_TRUE(read_file("clip.bin") == made.stream);
    EXPECT_TRUE(read_file("clip_test.wav") == made.preview);
    EXPECT_TRUE(read_file("psgtable.bin") == made.table);
}

TEST_F(QualityFromFile, ReadsTheSameSamplesInPiecesOfAnySize)
{
    const std::vector<std::int16_t> music = test_signals::music_like(3001, rate);
    std::vector<std::uint8_t> frames;  // 16-bit stereo, the two channels apart
    std::vector<std::int16_t> mono;
    for (std::int16_t s : music) {
        const auto other = static_cast<std::int16_t>(-s / 3);
        const std::vector<std::uint8_t> bytes = wav_bytes::sixteen_bit({s, other});
        frames.insert(frames.end(), bytes.begin(), bytes.end());
        mono.push_back(static_cast<std::int16_t>((s + other) >> 1));
    }
    write_file("clip.wav", wav_bytes::make_wav(2, 16, 7033, frames));
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        WavFileSamples file("clip.wav", WavReading::as_fixed, piece);
        ASSERT_EQ(file.file_fault(), FileError::none);
        ASSERT_EQ(file.size(), mono.size());
        for (int pass = 0; pass < 2; ++pass) {
            file.restart();
            std::vector<std::int16_t> read(mono.size() + 5, 1234);
            EXPECT_EQ(file.read(read), mono.size()) << piece;
            read.resize(mono.size());
            EXPECT_EQ(read, mono) << piece;
            EXPECT_FALSE(file.failed());
        }
    }
}

// Halves the rate by keeping every other sample, and holds the last three
// samples of each piece back until the next (or the end), as a filter's
// delay would: what comes out does not depend on the pieces.
class EveryOther : public PcmResampler {
public:
    void resample(std::span<const std::int16_t> piece, std::vector<std::int16_t>& out) override
    {
        held_.insert(held_.end(), piece.begin(), piece.end());
        give(held_.size() > 3 ? held_.size() - 3 : 0, out);
    }
    void finish(std::vector<std::int16_t>& out) override { give(held_.size(), out); }

private:
    void give(std::size_t count, std::vector<std::int16_t>& out)
    {
        for (std::size_t k = 0; k < count; ++k, ++at_)
            if (at_ % 2 == 0) out.push_back(held_[k]);
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
    }
    std::vector<std::int16_t> held_;
    std::size_t at_ = 0;
};

std::vector<std::int16_t> every_other(const std::vector<std::int16_t>& samples)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < samples.size(); i += 2) out.push_back(samples[i]);
    return out;
}

TEST(QualityInPieces, ResampledSamplesAreTheWholeSignalResampled)
{
    const std::vector<std::int16_t> input = test_signals::music_like(20001, rate);
    SpanSamples source(input);
    int opened = 0;
    ResampledSamples resampled(source, [&] {
        ++opened;
        return std::make_unique<EveryOther>();
    });
    const std::vector<std::int16_t> expected = every_other(input);
    EXPECT_EQ(resampled.size(), expected.size());
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{20000}}) {
        resampled.restart();
        std::vector<std::int16_t> read;
        std::vector<std::int16_t> buffer(piece);
        for (std::size_t got; (got = resampled.read(buffer)) > 0;)
            read.insert(read.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
        EXPECT_EQ(read, expected) << piece;
    }
    EXPECT_EQ(opened, 3);  // a new resampler for each pass, the counting one first
}

TEST_F(QualityFromFile, AResampledFileGivesTheBytesOfTheSearchOverItsResampledSamples)
{
    // Longer than the table learns on once resampled: the final search resamples again.
    const std::vector<std::int16_t> input = test_signals::music_like(2 * 36000, 2 * rate);
    write_file("clip.wav", wav_bytes::make_wav(1, 16, 14066, wav_bytes::sixteen_bit(input)));
    const Expected expected = in_memory(every_other(input), 7033);
    ConversionOptions how;
    how.quality_search = true;
    how.resample_rate = 7033;
    how.open_resampler = [](std::uint32_t from_rate) {
        EXPECT_EQ(from_rate, 14066u);
        return std::make_unique<EveryOther>();
    };
    ConversionReport report;
    ASSERT_TRUE(run_conversion_with_options("clip.wav", progress, messages, how, report));
    EXPECT_EQ(report.searched.sample_count, 36000);
    EXPECT_EQ(report.searched.format.sample_rate, 7033u);
    EXPECT_TRUE(read_file("clip.bin") == expected.stream);
    EXPECT_TRUE(read_file("clip_test.wav") == expected.preview);
    EXPECT_TRUE(read_file("psgtable.bin") == expected.table);
}

}  // namespace
