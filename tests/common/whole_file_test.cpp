#include "whole_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("whole_file_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }
    std::string path(const char* name) const { return (folder / name).string(); }
    void write(const char* name, std::vector<std::uint8_t> bytes) const
    {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path folder;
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
         {folder.string(), path("no_folder/sound.bin"), path("no_folder/"), path("pipe.wav")}) {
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
    if (::geteuid() == 0) {
        // root writes through folder permissions; make the rename itself fail instead
        fs::create_directory(folder / "rom");
        const std::uint8_t byte = 1;
        EXPECT_EQ(save_whole_file(reelcart_file_messages, path("rom"), &byte, 1),
                  "ファイルを作成できませんでした : file creation error");
        EXPECT_TRUE(fs::is_directory(folder / "rom"));
        EXPECT_FALSE(fs::exists(folder / "rom.partial"));
        return;
    }
    write("rom", std::vector<std::uint8_t>(1000, 0xAA));
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const std::uint8_t byte = 1;
    EXPECT_EQ(save_whole_file(trivox_file_messages, path("rom"), &byte, 1), "ファイルを作成できませんでした");
    EXPECT_EQ(fs::file_size(path("rom")), 1000u);
}

// Saving puts a new file in place; a file the user may not write stays as
// it is, as an open for writing would leave it.
TEST_F(WholeFile, AWriteProtectedFileIsNotReplaced)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes whatever the permissions say";
    write("rom", std::vector<std::uint8_t>(1000, 0xAA));
    fs::permissions(path("rom"), fs::perms::owner_read);
    const std::uint8_t byte = 1;
    EXPECT_EQ(save_whole_file(trivox_file_messages, path("rom"), &byte, 1), "ファイルを作成できませんでした");
    EXPECT_EQ(fs::file_size(path("rom")), 1000u);
}

}  // namespace
