// Conversions whose files fail part way, injected through the file system:
// an output that cannot be saved whole leaves its earlier version as it was
// and stops the later outputs; an input that cannot be read ends the command
// with its message and writes nothing.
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
    for (const InputFault& c : cases) {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        write_inputs();
        c.arrange();
        FaultyFileSystem faulty("song.wav", c.fault.value_or(FileFault::creation_fails), c.bytes);
        std::optional<ScopedFileSystem> in_place;
        if (c.fault) in_place.emplace(faulty);
        messages = {};
        EXPECT_FALSE(convert(c.path)) << c.what;
        EXPECT_EQ(faulty.strikes(), c.fault ? 1 : 0) << c.what;
        EXPECT_EQ(messages.texts, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::none}) << c.what;
        EXPECT_EQ(progress.opened, 0) << c.what;
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(read_file(output_names[k]), earlier_output[k]) << c.what;
    }
}

}  // namespace
