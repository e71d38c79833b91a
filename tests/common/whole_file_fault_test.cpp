// Whole-file loading and saving when the platform's file services fail part
// way: a save that does not finish keeps the earlier file whole, a file that
// vanishes or shrinks while it is loaded is a read error.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#include "faulty_file_system.h"
#include "save_faults.h"
#include "temporary_folder.h"
#include "test_files.h"
#include "whole_file.h"

namespace fs = std::filesystem;

namespace {

class WholeFileFault : public ::testing::Test {
protected:
    std::string path(const char* name) const { return folder.file(name); }
    void write(const char* name, const std::vector<std::uint8_t>& bytes) const
    {
        write_file(folder.path() / name, bytes);
    }
    std::vector<std::uint8_t> read(const char* name) const { return read_file(folder.path() / name); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder.path())) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    TemporaryFolder folder;
    BlockPool pool;
};

const std::vector<std::uint8_t> earlier(1000, 0xAA);
const std::vector<std::uint8_t> later(5000, 0x55);

TEST_F(WholeFileFault, ASaveThatDoesNotFinishKeepsTheEarlierFileWhole)
{
    for (const SaveFault& c : save_faults(later.size())) {
        write("rom", earlier);
        FaultyFileSystem faulty("rom", c.fault, c.bytes);
        ScopedFileSystem in_place(faulty);
        EXPECT_EQ(save_whole_file(reelcart_file_messages, path("rom"), later.data(), later.size()),
                  "ファイルを作成できませんでした : file creation error");
        EXPECT_EQ(save_whole_file(trivox_file_messages, path("rom"), later.data(), later.size()),
                  "ファイルを作成できませんでした");
        const auto which = describe(c);
        EXPECT_EQ(faulty.strikes(), 2) << which;
        EXPECT_EQ(read("rom"), earlier) << which;
        EXPECT_EQ(names(), std::vector<std::string>{"rom"}) << which;
    }
}

TEST_F(WholeFileFault, WritesThatTakeLessThanAskedStillSaveEveryByte)
{
    write("rom", earlier);
    FaultyFileSystem faulty("rom", FileFault::writes_in_pieces, 7);
    ScopedFileSystem in_place(faulty);
    EXPECT_EQ(save_whole_file(trivox_file_messages, path("rom"), later.data(), later.size()), "");
    EXPECT_GT(faulty.strikes(), 700);
    EXPECT_EQ(read("rom"), later);
    EXPECT_EQ(names(), std::vector<std::string>{"rom"});
}

TEST_F(WholeFileFault, AFileThatChangesWhileItIsLoaded)
{
    const struct {
        FileFault fault;
        std::size_t bytes;
        const char* message;
    } cases[] = {
        {FileFault::vanishes_after_size, 0, "読込エラー"},
        {FileFault::shrinks_after_size, 0, "読込エラー"},
        {FileFault::shrinks_after_size, 999, "読込エラー"},
        {FileFault::vanishes_before_open, 0, nullptr},  // not found
    };
    for (const auto& c : cases) {
        write("sound.bin", earlier);
        FaultyFileSystem faulty("sound.bin", c.fault, c.bytes);
        ScopedFileSystem in_place(faulty);
        const LoadedFile loaded = load_whole_file(pool, reelcart_file_messages, path("sound.bin"), 768);
        const auto which = ::testing::Message() << static_cast<int>(c.fault) << " to " << c.bytes;
        EXPECT_EQ(loaded.message, c.message ? c.message : path("sound.bin") + "ファイルが見つかりません : file not found")
            << which;
        EXPECT_EQ(faulty.strikes(), 1) << which;
        if (loaded.block != nullptr) {
            // What was read stays, and the slack is zero all the same.
            EXPECT_TRUE(std::all_of(loaded.block, loaded.block + c.bytes, [](auto b) { return b == 0xAA; }));
            EXPECT_TRUE(std::all_of(loaded.block + 1000, loaded.block + 1768, [](auto b) { return b == 0; }));
        }
        pool.pool_release_all();
    }
}

TEST_F(WholeFileFault, TheRealFileSystemIsBackWhenTheScopeEnds)
{
    write("rom", earlier);
    {
        FaultyFileSystem faulty("rom", FileFault::creation_fails);
        ScopedFileSystem in_place(faulty);
        EXPECT_EQ(&current_file_system(), &faulty);
    }
    EXPECT_EQ(save_whole_file(trivox_file_messages, path("rom"), later.data(), later.size()), "");
    EXPECT_EQ(read("rom"), later);
}

}  // namespace
