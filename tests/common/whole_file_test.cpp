#include "whole_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

#include "file_system.h"
#include "temporary_folder.h"
#include "test_files.h"
#include "unprivileged_child.h"

namespace fs = std::filesystem;

namespace {

class WholeFile : public ::testing::Test {
protected:
    std::string path(const char* name) const { return folder.file(name); }
    void write(const char* name, const std::vector<std::uint8_t>& bytes) const
    {
        write_file(folder.path() / name, bytes);
    }
    // Saves one byte over name, a 1000-byte file: "" when the save is
    // refused and leaves the file as it was, else what happened.
    std::string save_is_refused(const char* name) const
    {
        const std::uint8_t byte = 1;
        const std::string message = save_whole_file(trivox_file_messages, path(name), &byte, 1);
        if (message != "ファイルを作成できませんでした")
            return "the save said \"" + message + "\"";
        if (fs::file_size(path(name)) != 1000u)
            return "the earlier file changed";
        return {};
    }
    TemporaryFolder folder;
    BlockPool pool;
};

TEST_F(WholeFile, LoadsTheFileFollowedByZeroedSlack)
{
    write("ten", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    LoadedFile loaded = load_whole_file(pool, reelcart_file_messages, path("ten"), 768);
    ASSERT_EQ(loaded.message, "");
    EXPECT_EQ(loaded.length, 10);
    EXPECT_EQ(loaded.block[9], 10);
    for (int i = 10; i < 778; ++i) ASSERT_EQ(loaded.block[i], 0) << i;
}

TEST_F(WholeFile, AnEmptyFileNeedsSlack)
{
    write("empty", {});
    LoadedFile with_slack = load_whole_file(pool, trivox_file_messages, path("empty"), 4096);
    EXPECT_EQ(with_slack.message, "");
    EXPECT_EQ(with_slack.length, 0);
    EXPECT_EQ(with_slack.block[4095], 0);
    EXPECT_EQ(load_whole_file(pool, trivox_file_messages, path("empty"), 0).message,
              "メモリを確保できませんでした");
}

TEST_F(WholeFile, EachProgramSaysNotFoundInItsOwnWords)
{
    const std::string missing = path("sound.bin");
    EXPECT_EQ(load_whole_file(pool, reelcart_file_messages, missing, 0).message,
              missing + "ファイルが見つかりません : file not found");
    EXPECT_EQ(load_whole_file(pool, trivox_file_messages, missing, 0).message, "ファイルが見つかりません");
    // Anything else that cannot be opened as a file gets the general message,
    // a missing folder on the way to the file included.
    // A named pipe is refused at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo(path("pipe.wav").c_str(), 0666), 0);
    for (const std::string& unopenable :
         {folder.path().string(), path("no_folder/sound.bin"), path("no_folder/"), path("pipe.wav")}) {
        EXPECT_EQ(load_whole_file(pool, reelcart_file_messages, unopenable, 0).message,
                  "ファイルをオープンできません")
            << unopenable;
        EXPECT_EQ(load_whole_file(pool, trivox_file_messages, unopenable, 0).message, "ファイルをオープンできません")
            << unopenable;
    }
}

TEST_F(WholeFile, SavingReplacesTheWholeFile)
{
    write("rom", std::vector<std::uint8_t>(1000, 0xAA));
    const std::uint8_t four[] = {1, 2, 3, 4};
    EXPECT_EQ(save_whole_file(reelcart_file_messages, path("rom"), four, 4), "");
    EXPECT_EQ(fs::file_size(path("rom")), 4u);
}

TEST_F(WholeFile, AFailedSaveKeepsTheEarlierFileWhole)
{
    // A folder in the way of the finished file: putting it in place fails.
    fs::create_directory(folder.path() / "rom");
    const std::uint8_t byte = 1;
    EXPECT_EQ(save_whole_file(reelcart_file_messages, path("rom"), &byte, 1),
              "ファイルを作成できませんでした : file creation error");
    EXPECT_TRUE(fs::is_directory(folder.path() / "rom"));
    EXPECT_FALSE(fs::exists(folder.path() / "rom.partial"));

    // A folder the user may not write: nothing can be created in it.
    write("image", std::vector<std::uint8_t>(1000, 0xAA));
    EXPECT_TRUE(holds_for_unprivileged_user(folder.path(), [&] {
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
        return save_is_refused("image");
    }));
}

// Saving puts a new file in place; a file the user may not write stays as
// it is, as an open for writing would leave it.
TEST_F(WholeFile, AWriteProtectedFileIsNotReplaced)
{
    write("rom", std::vector<std::uint8_t>(1000, 0xAA));
    EXPECT_TRUE(holds_for_unprivileged_user(folder.path(), [&] {
        fs::permissions(path("rom"), fs::perms::owner_read);
        return save_is_refused("rom");
    }));
}

// The file system reports a file the user may not write, and no other.
TEST_F(WholeFile, TheFileSystemSeesWhichFilesAreWriteProtected)
{
    write("protected", {1});
    write("open", {1});
    EXPECT_TRUE(holds_for_unprivileged_user(folder.path(), [&]() -> std::string {
        fs::permissions(path("protected"), fs::perms::owner_read);
        PosixFileSystem files;
        if (!files.is_write_protected(path("protected")))
            return "a read-only file was not reported";
        if (files.is_write_protected(path("open")))
            return "a writable file was reported";
        if (files.is_write_protected(path("missing")))
            return "a missing file was reported";
        return {};
    }));
}

}  // namespace
