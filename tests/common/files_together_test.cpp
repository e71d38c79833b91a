// Outputs replaced together: when any write or rename fails, every file is
// as it was before, nothing new is left beside them, and the file that
// failed is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "file_system.h"
#include "files_together.h"

namespace {

namespace fs = std::filesystem;

// The real file system, except that the first attempt to put a file at one
// name fails (a later one, which puts the earlier file back, succeeds).
class RenameFailsTo final : public PosixFileSystem {
public:
    explicit RenameFailsTo(std::string to) : to_(std::move(to)) {}
    bool rename(const std::string& from, const std::string& to) override
    {
        if (!struck_ && fs::path(to).filename() == to_) {
            struck_ = true;
            return false;
        }
        return PosixFileSystem::rename(from, to);
    }

private:
    std::string to_;
    bool struck_ = false;
};

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::set<std::string> names_in(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(SaveFilesTogether, AFailureAnywhereLeavesTheEarlierFilesAsTheyWere)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "files_together";
    struct Case {
        const char* failing_name;  // where a rename cannot put its file
        std::size_t failed;        // the file reported
    };
    const Case cases[] = {
        {"a.bin.new", 0},  // writing the first new file
        {"c.bin.new", 2},  // writing the last new file
        {"a.bin.old", 0},  // moving the first earlier file aside
        {"b.bin", 1},      // putting the second new file in place
        {"c.bin", 2},      // putting the last new file in place (it had no earlier version)
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        put(folder / "a.bin", "old a");
        put(folder / "b.bin", "old b");
        const std::string a = "new a", b = "new b", c_text = "new c";
        const auto bytes = [](const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); };
        const FileToSave files[] = {
            {(folder / "a.bin").string(), bytes(a), a.size()},
            {(folder / "b.bin").string(), bytes(b), b.size()},
            {(folder / "c.bin").string(), bytes(c_text), c_text.size()},
        };
        RenameFailsTo failing(c.failing_name);
        SaveTogetherResult result;
        {
            const ScopedFileSystem faulty(failing);
            result = save_whole_files_together(trivox_file_messages, files);
        }
        EXPECT_EQ(result.message, trivox_file_messages.cannot_create) << c.failing_name;
        EXPECT_EQ(result.failed, c.failed) << c.failing_name;
        EXPECT_EQ(contents(folder / "a.bin"), "old a") << c.failing_name;
        EXPECT_EQ(contents(folder / "b.bin"), "old b") << c.failing_name;
        EXPECT_EQ(names_in(folder), (std::set<std::string>{"a.bin", "b.bin"})) << c.failing_name;

        // Without the fault all three are replaced and nothing else is left.
        EXPECT_EQ(save_whole_files_together(trivox_file_messages, files).message, "");
        EXPECT_EQ(contents(folder / "a.bin"), "new a");
        EXPECT_EQ(contents(folder / "c.bin"), "new c");
        EXPECT_EQ(names_in(folder), (std::set<std::string>{"a.bin", "b.bin", "c.bin"}));
    }
    fs::remove_all(folder);
}

}  // namespace
