// Conversions whose files fail part way, injected through the file system:
// an output that cannot be saved whole leaves its earlier version as it was
// and stops the later outputs; an input that cannot be read ends the command
// with its message and writes nothing. The quality search, which reads its
// input in passes and writes while it searches, keeps the same promises.
#include <functional>
#include <optional>

#include "conversion_fixture.h"
#include "faulty_file_system.h"
#include "save_faults.h"
#include "test_signals.h"
#include "wav_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t sample_count = 100;

// The outputs in the order they are written, and their bytes from an earlier run.
const char* const output_names[] = {"song_test.wav", "song.bin", "psgtable.bin"};
const std::vector<std::uint8_t> earlier_output[] = {
    std::vector<std::uint8_t>(300, 1), std::vector<std::uint8_t>(300, 2), std::vector<std::uint8_t>(300, 3)};
const std::size_t new_output_size[] = {44 + 2 * sample_count, sample_count, 768};

class ConversionFileFault : public ConversionFolder {
protected:
    void write_inputs()
    {
        write_file("song.wav", wav_bytes::make_wav(1, 16, 7040,
                                                   wav_bytes::sixteen_bit(test_signals::music_like(sample_count))));
        for (std::size_t k = 0; k < 3; ++k) write_file(output_names[k], earlier_output[k]);
    }

    bool convert_for_quality(std::string_view path, bool together)
    {
        ConversionOptions how;
        how.quality_search = true;
        how.replace_outputs_together = together;
        ConversionReport report;
        return run_conversion_with_options(path, progress, messages, how, report);
    }
};

TEST_F(ConversionFileFault, AnOutputThatCannotBeSavedWholeKeepsItsEarlierVersionAndStopsTheLaterOnes)
{
    for (std::size_t failing = 0; failing < 3; ++failing) {
        for (const SaveFault& f : save_faults(new_output_size[failing])) {
            const auto which = ::testing::Message() << output_names[failing] << ", " << describe(f);
            write_inputs();
            FaultyFileSystem faulty(output_names[failing], f.fault, f.bytes);
            ScopedFileSystem in_place(faulty);
            messages = {};
            EXPECT_FALSE(convert("song.wav")) << which;
            EXPECT_EQ(faulty.strikes(), 1) << which;
            EXPECT_EQ(messages.texts, std::vector<std::string>{"ファイルを作成できませんでした"}) << which;
            EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::none}) << which;
            EXPECT_FALSE(conversion_busy());
            // The outputs before the failing one are this run's; it and the
            // later ones are the earlier run's, byte for byte.
            for (std::size_t k = 0; k < 3; ++k) {
                const auto bytes = read_file(output_names[k]);
                if (k < failing) {
                    EXPECT_EQ(bytes.size(), new_output_size[k]) << which << ", " << output_names[k];
                } else {
                    EXPECT_EQ(bytes, earlier_output[k]) << which << ", " << output_names[k];
                }
            }
            // No temporary file is left behind.
            EXPECT_EQ(files(), (std::vector<std::string>{"psgtable.bin", "song.bin", "song.wav", "song_test.wav"}))
                << which;
        }
    }
}

// The quality search writes its stream and preview while it searches, beside
// their places: an output that fails keeps its earlier version and leaves no
// temporary; replaced together, every output keeps its earlier version.
TEST_F(ConversionFileFault, AQualityOutputThatCannotBeSavedKeepsTheEarlierFiles)
{
    for (const bool together : {false, true}) {
        for (std::size_t failing = 0; failing < 3; ++failing) {
            for (const SaveFault& f : save_faults(new_output_size[failing])) {
                const auto which = ::testing::Message() << (together ? "together, " : "one by one, ")
                                                        << output_names[failing] << ", " << describe(f);
                write_inputs();
                FaultyFileSystem faulty(output_names[failing], f.fault, f.bytes);
                ScopedFileSystem in_place(faulty);
                messages = {};
                EXPECT_FALSE(convert_for_quality("song.wav", together)) << which;
                EXPECT_EQ(faulty.strikes(), 1) << which;
                EXPECT_EQ(messages.texts, std::vector<std::string>{"ファイルを作成できませんでした"}) << which;
                EXPECT_FALSE(conversion_busy());
                for (std::size_t k = 0; k < 3; ++k) {
                    const auto bytes = read_file(output_names[k]);
                    if (!together && k < failing) {
                        EXPECT_EQ(bytes.size(), new_output_size[k]) << which << ", " << output_names[k];
                    } else {
                        EXPECT_EQ(bytes, earlier_output[k]) << which << ", " << output_names[k];
                    }
                }
                EXPECT_EQ(files(), (std::vector<std::string>{"psgtable.bin", "song.bin", "song.wav", "song_test.wav"}))
                    << which;
            }
        }
    }
}

// Cuts the WAV short at the first tick of the search, after the passes that
// shape the target and gather the samples the table learns on.
struct CutsTheWav : RecordingProgress {
    ProgressAnswer progress_tick(double percent) override
    {
        if (ticks == 0) fs::resize_file("long.wav", 1000);
        return RecordingProgress::progress_tick(percent);
    }
};

TEST_F(ConversionFileFault, AWavCutShortBetweenTheQualitySearchsPassesIsAReadError)
{
    write_inputs();
    const std::vector<std::uint8_t> earlier(300, 4);
    for (const char* name : {"long_test.wav", "long.bin"}) write_file(name, earlier);
    // Longer than the table learns on, so that the final search reads it again.
    write_file("long.wav", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(test_signals::music_like(40000))));
    CutsTheWav cutting;
    ConversionOptions how;
    how.quality_search = true;
    how.replace_outputs_together = true;
    ConversionReport report;
    EXPECT_FALSE(run_conversion_with_options("long.wav", cutting, messages, how, report));
    EXPECT_GT(cutting.ticks, 0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"読込エラー"});
    EXPECT_EQ(report.fault.file_error, FileError::read_error);
    EXPECT_EQ(report.fault.file, "long.wav");
    EXPECT_EQ(cutting.closed, 1);
    EXPECT_FALSE(conversion_busy());
    EXPECT_EQ(read_file("long_test.wav"), earlier);
    EXPECT_EQ(read_file("long.bin"), earlier);
    EXPECT_EQ(read_file("psgtable.bin"), earlier_output[2]);
    EXPECT_EQ(files(), (std::vector<std::string>{"long.bin", "long.wav", "long_test.wav", "psgtable.bin", "song.bin",
                                                 "song.wav", "song_test.wav"}));
}

struct InputFault {
    const char* what;
    const char* path;
    std::function<void()> arrange;
    std::optional<FileFault> fault;  // aimed at "song.wav"
    std::size_t bytes;
    const char* message;
};

TEST_F(ConversionFileFault, AnInputThatCannotBeReadEndsTheCommandAndWritesNothing)
{
    const auto nothing = [] {};
    const InputFault cases[] = {
        {"a missing folder", "missing/song.wav", nothing, std::nullopt, 0, "ファイルをオープンできません"},
        {"a folder named like the file", "folder.wav", [] { fs::create_directory("folder.wav"); }, std::nullopt, 0,
         "ファイルをオープンできません"},
        {"a path through a file", "a.wav/b.wav", [] { write_file("a.wav", {1, 2, 3}); }, std::nullopt, 0,
         "ファイルをオープンできません"},
        {"a file that vanishes after its size is known", "song.wav", nothing, FileFault::vanishes_after_size, 0,
         "読込エラー"},
        {"a file that shrinks after its size is known", "song.wav", nothing, FileFault::shrinks_after_size, 44,
         "読込エラー"},
        {"a file that vanishes before it is opened", "song.wav", nothing, FileFault::vanishes_before_open, 0,
         "ファイルが見つかりません"},
    };
    for (const bool quality : {false, true}) {
        for (const InputFault& c : cases) {
            const std::string what = std::string(c.what) + (quality ? ", quality search" : "");
            for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
            write_inputs();
            c.arrange();
            FaultyFileSystem faulty("song.wav", c.fault.value_or(FileFault::creation_fails), c.bytes);
            std::optional<ScopedFileSystem> in_place;
            if (c.fault) in_place.emplace(faulty);
            messages = {};
            EXPECT_FALSE(quality ? convert_for_quality(c.path, true) : convert(c.path)) << what;
            EXPECT_EQ(faulty.strikes(), c.fault ? 1 : 0) << what;
            EXPECT_EQ(messages.texts, std::vector<std::string>{c.message}) << what;
            EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::none}) << what;
            EXPECT_EQ(progress.opened, 0) << what;
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(read_file(output_names[k]), earlier_output[k]) << what;
        }
    }
}

}  // namespace
