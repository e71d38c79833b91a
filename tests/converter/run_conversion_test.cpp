#include "run_conversion.h"

#include <fcntl.h>

#include "conversion_fixture.h"
#include "file_messages.h"
#include "test_signals.h"
#include "wav_bytes.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> wav_of(const std::vector<std::int16_t>& samples, std::uint32_t rate = 7040)
{
    return wav_bytes::make_wav(1, 16, rate, wav_bytes::sixteen_bit(samples));
}

std::vector<std::int16_t> preview_samples(const std::vector<std::uint8_t>& preview)
{
    std::vector<std::int16_t> out;
    for (std::size_t at = 44; at + 1 < preview.size(); at += 2) {
        out.push_back(static_cast<std::int16_t>(preview[at] | preview[at + 1] << 8));
    }
    return out;
}

using RunConversion = ConversionFolder;

TEST_F(RunConversion, SilenceKeepsTheStartTriple)
{
    write_file("quiet.wav", wav_of(test_signals::constant(500, 0)));
    ASSERT_TRUE(convert("quiet.wav"));
    EXPECT_EQ(messages.texts, std::vector<std::string>{"終了しました"});
    EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::none});
    EXPECT_EQ(read_file("psgtable.bin"), std::vector<std::uint8_t>(768, 13));
    EXPECT_EQ(read_file("quiet.bin"), std::vector<std::uint8_t>(500, 0));
    EXPECT_EQ(preview_samples(read_file("quiet_test.wav")), std::vector<std::int16_t>(500, 1));
}

TEST_F(RunConversion, FullScaleTakesTheLoudestOrQuietestTriple)
{
    const struct {
        std::int16_t sample;
        std::uint8_t volume;
    } cases[] = {{32767, 15}, {-32768, 0}};
    for (const auto& c : cases) {
        write_file("full.wav", wav_of(test_signals::constant(300, c.sample)));
        ASSERT_TRUE(convert("full.wav"));
        const auto table = read_file("psgtable.bin");
        ASSERT_EQ(table.size(), 768u);
        EXPECT_EQ(table[0], c.volume);
        EXPECT_EQ(table[256], c.volume);
        EXPECT_EQ(table[512], c.volume);
        EXPECT_EQ(read_file("full.bin"), std::vector<std::uint8_t>(300, 0));
        EXPECT_EQ(preview_samples(read_file("full_test.wav")), std::vector<std::int16_t>(300, c.sample));
    }
}

TEST_F(RunConversion, WritesAPreviewWithTheInputsRate)
{
    write_file("rate.wav", wav_of(test_signals::music_like(100), 96000));
    ASSERT_TRUE(convert("rate.wav"));
    const auto preview = read_file("rate_test.wav");
    ASSERT_EQ(preview.size(), 44u + 200u);
    const auto expected = wav_bytes::make_wav(1, 16, 96000, std::vector<std::uint8_t>(200, 0));
    EXPECT_TRUE(std::equal(preview.begin(), preview.begin() + 44, expected.begin()));
}

TEST_F(RunConversion, StreamStepsAlwaysObeyTheTransitionRule)
{
    write_file("speech.wav", wav_of(test_signals::speech_like(3000)));
    ASSERT_TRUE(convert("speech.wav"));
    const auto table = read_file("psgtable.bin");
    const auto stream = read_file("speech.bin");
    ASSERT_EQ(stream.size(), 3000u);
    int a = 13, b = 13, c = 13;
    for (std::uint8_t index : stream) {
        const int na = table[index], nb = table[256 + index], nc = table[512 + index];
        const bool rise = na >= a && nb >= b && nc >= c;
        const bool fall = na <= a && nb <= b && nc <= c;
        ASSERT_TRUE(rise || fall);
        a = na, b = nb, c = nc;
    }
}

TEST_F(RunConversion, NoSamplesGiveAnEmptyStreamAndATableOfTheStartTriple)
{
    // Less than a frame, and (as the WAV fuzz target found) a data chunk of
    // length 0 as the last bytes of the file.
    for (const std::vector<std::uint8_t>& frames : {std::vector<std::uint8_t>{0}, std::vector<std::uint8_t>{}}) {
        write_file("none.wav", wav_bytes::make_wav(1, 16, 8000, frames));
        ASSERT_TRUE(convert("none.wav")) << frames.size();
        EXPECT_EQ(read_file("none.bin").size(), 0u);
        EXPECT_EQ(read_file("none_test.wav").size(), 44u);
        EXPECT_EQ(read_file("psgtable.bin"), std::vector<std::uint8_t>(768, 13));
    }
}

TEST_F(RunConversion, ReportsProgressAfterEverySampleOfBothPasses)
{
    write_file("four.wav", wav_of({100, 200, 300, 400}));
    std::vector<double> percents;
    struct Spy : RecordingProgress {
        std::vector<double>* seen;
        ProgressAnswer progress_tick(double percent) override
        {
            if (opened != 1 || closed != 0) percents_wrong = true;
            seen->push_back(percent);
            return ProgressAnswer::proceed;
        }
        bool percents_wrong = false;
    } spy;
    spy.seen = &percents;
    ASSERT_TRUE(run_conversion("four.wav", spy, messages));
    EXPECT_EQ(percents, (std::vector<double>{0, 12.5, 25, 37.5, 50, 62.5, 75, 87.5}));
    EXPECT_FALSE(spy.percents_wrong);
    EXPECT_EQ(spy.closed, 1);
}

// Output names follow the path text: trailing white space dropped, leading
// kept, the suffix in any case, the table always in the working folder.
TEST_F(RunConversion, NamesTheOutputsAfterThePathText)
{
    const struct {
        const char* text;
        const char* wav;
        std::vector<std::string> files;
    } cases[] = {
        {"song.WAV", "song.WAV", {"psgtable.bin", "song.WAV", "song.bin", "song_test.wav"}},
        {"sub/Song.wav \t\r\n\f", "sub/Song.wav", {"psgtable.bin", "sub/Song.bin", "sub/Song.wav", "sub/Song_test.wav"}},
        {" lead.wav", " lead.wav", {" lead.bin", " lead.wav", " lead_test.wav", "psgtable.bin"}},
        {".wav", ".wav", {".bin", ".wav", "_test.wav", "psgtable.bin"}},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        fs::create_directories("sub");
        write_file(c.wav, wav_of(test_signals::sine_sweep(50)));
        EXPECT_TRUE(convert(c.text)) << c.text;
        EXPECT_EQ(files(), c.files) << c.text;
    }
}

TEST_F(RunConversion, RefusesAPathWithoutTheWavSuffix)
{
    write_file("song.wa", wav_of({1, 2, 3}));
    for (const char* text : {"song.wa", "wav", "", "song.wav.txt", "song.wa v"}) {
        messages = {};
        EXPECT_FALSE(convert(text));
        EXPECT_EQ(messages.texts, std::vector<std::string>{"ＷＡＶＥファイルを指定して下さい"}) << text;
        EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::warning});
    }
    EXPECT_EQ(progress.opened, 0);
    EXPECT_EQ(files(), std::vector<std::string>{"song.wa"});
}

TEST_F(RunConversion, EachInputFailureEndsWithItsMessageAndWritesNothing)
{
    fs::create_directories("folder.wav");
    write_file("short.wav", std::vector<std::uint8_t>(15, 0));
    write_file("empty.wav", {});
    auto long_data = wav_of({1, 2, 3, 4});
    long_data.pop_back();
    write_file("long.wav", long_data);
    write_file("float.wav", wav_bytes::make_wav(1, 32, 8000, std::vector<std::uint8_t>(8, 0), 3));
    const auto before = files();
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"missing.wav", "ファイルが見つかりません"},
        {"folder.wav", "ファイルをオープンできません"},
        {"short.wav", "このファイルは扱えません"},
        {"empty.wav", "このファイルは扱えません"},
        {"float.wav", "このファイルは扱えません"},
        {"long.wav", "データ長が正しくありません"},
    };
    for (const auto& c : cases) {
        messages = {};
        EXPECT_FALSE(convert(c.path));
        EXPECT_EQ(messages.texts, std::vector<std::string>{c.message}) << c.path;
        EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::none});
        EXPECT_FALSE(conversion_busy());
    }
    EXPECT_EQ(progress.opened, 0);
    EXPECT_EQ(files(), before);
}

TEST_F(RunConversion, AFileTooLargeForItsLengthIsNamedNotWrapped)
{
    {
        const int fd = ::open("huge.wav", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 0x80000000LL + 44), 0);  // sparse: takes no disk space
        ::close(fd);
    }
    EXPECT_FALSE(convert("huge.wav"));
    EXPECT_EQ(messages.texts, std::vector<std::string>{file_too_large_message("huge.wav")});
    EXPECT_EQ(progress.opened, 0);
}

TEST_F(RunConversion, CancelInEitherPassWritesNothing)
{
    write_file("song.wav", wav_of(test_signals::music_like(400)));
    write_file("song.bin", {1, 2, 3});  // from an earlier run
    write_file("psgtable.bin", {4, 5, 6});
    for (long tick : {1L, 399L, 401L, 800L}) {
        messages = {};
        progress = {};
        progress.cancel_at = tick;
        EXPECT_FALSE(convert("song.wav"));
        EXPECT_EQ(messages.texts, std::vector<std::string>{"中止しました"}) << tick;
        EXPECT_EQ(progress.ticks, tick);
        EXPECT_FALSE(conversion_busy());
        EXPECT_EQ(files(), (std::vector<std::string>{"psgtable.bin", "song.bin", "song.wav"}));
        EXPECT_EQ(read_file("song.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(read_file("psgtable.bin"), (std::vector<std::uint8_t>{4, 5, 6}));
    }
}

TEST_F(RunConversion, ASecondConvertDuringTheSearchDoesNothing)
{
    write_file("song.wav", wav_of(test_signals::music_like(100)));
    struct Reentering : RecordingProgress {
        RecordingMessages inner_messages;
        bool busy_seen = false;
        bool inner_result = true;
        ProgressAnswer progress_tick(double) override
        {
            if (++ticks == 10) {
                busy_seen = conversion_busy();
                inner_result = run_conversion("song.wav", *this, inner_messages);
            }
            return ProgressAnswer::proceed;
        }
    } reentering;
    EXPECT_TRUE(run_conversion("song.wav", reentering, messages));
    EXPECT_TRUE(reentering.busy_seen);
    EXPECT_FALSE(reentering.inner_result);
    EXPECT_TRUE(reentering.inner_messages.texts.empty());
    EXPECT_EQ(reentering.opened, 1);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"終了しました"});
    EXPECT_FALSE(conversion_busy());
}

// A folder in the way of an output makes its save fail: the outputs before
// it are written, the ones after it are not.
TEST_F(RunConversion, AnOutputThatCannotBeWrittenStopsTheLaterOnes)
{
    const struct {
        const char* blocked;
        std::vector<std::string> written;
    } cases[] = {
        {"song_test.wav", {}},
        {"song.bin", {"song_test.wav"}},
        {"psgtable.bin", {"song.bin", "song_test.wav"}},
    };
    for (const auto& c : cases) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        write_file("song.wav", wav_of(test_signals::music_like(100)));
        fs::create_directories(std::string(c.blocked) + "/x");
        messages = {};
        EXPECT_FALSE(convert("song.wav"));
        EXPECT_EQ(messages.texts, std::vector<std::string>{"ファイルを作成できませんでした"}) << c.blocked;
        std::vector<std::string> written;
        for (const auto& name : files()) {
            if (name != "song.wav") written.push_back(name);
        }
        EXPECT_EQ(written, c.written) << c.blocked;
    }
}

}  // namespace

// Told a folder for the table, both ways of writing put psgtable.bin there
// and nowhere else; the stream and the table handed back are the files' bytes.
TEST_F(RunConversion, TheTableGoesToTheFolderItIsToldAndTheOutputsComeBack)
{
    for (const bool together : {false, true}) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        fs::create_directories("work");
        write_file("work/song.wav", wav_of(test_signals::sine_sweep(200)));
        ConversionOptions how;
        how.replace_outputs_together = together;
        how.table_folder = "work";
        how.keep_outputs = true;
        ConversionReport report;
        ASSERT_TRUE(run_conversion_with_options("work/song.wav", progress, messages, how, report));
        EXPECT_EQ(files(), (std::vector<std::string>{"work/psgtable.bin", "work/song.bin", "work/song.wav",
                                                     "work/song_test.wav"}));
        EXPECT_EQ(report.stream, read_file("work/song.bin"));
        EXPECT_EQ(report.table, read_file("work/psgtable.bin"));
    }
}
