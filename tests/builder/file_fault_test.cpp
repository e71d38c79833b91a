// Builds whose files fail part way, injected through the file system: an
// image that cannot be saved whole leaves the earlier "reelcart.rom" as it
// was, and an input that cannot be read ends the build with its message.
#include "run_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "builder_fixtures.h"
#include "faulty_file_system.h"
#include "save_faults.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::uint8_t> earlier_image(1000, 0xAA);

// One black 256 × 192 picture, a small sound and an image of an earlier build.
void write_inputs()
{
    write_sound_files(1000);
    write_uniform_series(0, 0, uniform_s02(0, 0), uniform_picture(256, 192, 0, 0, 0));
    write_file("reelcart.rom", earlier_image);
}

// The names in the working folder, sorted.
std::vector<std::string> folder_names()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

BuildFormValues one_megabit_form()
{
    BuildFormValues form = series_form(0, 0);
    form.mbit = 1;
    return form;
}

TEST(BuildFileFault, AnImageThatCannotBeSavedWholeLeavesTheEarlierOne)
{
    for (const SaveFault& c : save_faults(131072)) {
        const auto which = describe(c);
        WorkingFolder folder;
        write_inputs();
        const auto names_before = folder_names();
        FaultyFileSystem faulty("reelcart.rom", c.fault, c.bytes);
        ScopedFileSystem in_place(faulty);
        CapturedMessage message;
        EXPECT_FALSE(run_build_and_check(one_megabit_form(), message)) << which;
        EXPECT_EQ(faulty.strikes(), 1) << which;
        EXPECT_EQ(message.count, 1) << which;
        EXPECT_EQ(message.text, "ファイルを作成できませんでした : file creation error") << which;
        EXPECT_EQ(message.icon, MessageIcon::none) << which;
        EXPECT_EQ(read_file("reelcart.rom"), earlier_image) << which;
        EXPECT_EQ(folder_names(), names_before) << which;  // no temporary file left behind
    }
}

// Without a fault the same build replaces the earlier image: the faults above
// are what kept it.
TEST(BuildFileFault, TheSameBuildWithoutAFaultReplacesTheImage)
{
    WorkingFolder folder;
    write_inputs();
    const auto names_before = folder_names();
    CapturedMessage message;
    EXPECT_TRUE(run_build_and_check(one_megabit_form(), message));
    EXPECT_EQ(read_file("reelcart.rom").size(), 131072u);
    EXPECT_EQ(folder_names(), names_before);
}

struct InputFault {
    const char* what;
    std::function<void(BuildFormValues&)> arrange;  // changes the folder or the form
    std::optional<FileFault> fault;                 // aimed at fault_name
    const char* fault_name;
    std::size_t bytes;
    std::string message;
    MessageIcon icon;
};

TEST(BuildFileFault, AnInputThatCannotBeReadEndsTheBuildWithItsMessage)
{
    const auto nothing = [](BuildFormValues&) {};
    const InputFault cases[] = {
        {"pictures in a missing folder", [](BuildFormValues& form) { form.picture_path = "missing/p0000.s02"; },
         std::nullopt, "", 0, "ファイルをオープンできません", MessageIcon::none},
        {"a folder named like the picture",
         [](BuildFormValues&) {
             fs::remove("pictures/p0000.s02");
             fs::create_directory("pictures/p0000.s02");
         },
         std::nullopt, "", 0, "ファイルをオープンできません", MessageIcon::none},
        {"a path through a file",
         [](BuildFormValues&) {
             fs::remove_all("pictures");
             write_file("pictures", uniform_s02(0, 0));
         },
         std::nullopt, "", 0, "ファイルをオープンできません", MessageIcon::none},
        {"a picture that vanishes after its size is known", nothing, FileFault::vanishes_after_size, "p0000.bmp", 0,
         "読込エラー", MessageIcon::none},
        {"a picture that shrinks after its size is known", nothing, FileFault::shrinks_after_size, "p0000.s02",
         14000, "読込エラー", MessageIcon::none},
        {"a picture that vanishes before it is opened", nothing, FileFault::vanishes_before_open, "p0000.bmp", 0,
         "pictures/p0000.bmpファイルが見つかりません : file not found", MessageIcon::none},
        {"a sound that vanishes after its size is known", nothing, FileFault::vanishes_after_size, "sound.bin", 0,
         "読込エラー", MessageIcon::warning},
        {"a sound that vanishes before it is opened", nothing, FileFault::vanishes_before_open, "sound.bin", 0,
         "sound.binファイルが見つかりません : file not found", MessageIcon::warning},
        {"a table that shrinks after its size is known", nothing, FileFault::shrinks_after_size, "psgtable.bin",
         100, "読込エラー", MessageIcon::warning},
    };
    for (const InputFault& c : cases) {
        WorkingFolder folder;
        write_inputs();
        BuildFormValues form = one_megabit_form();
        c.arrange(form);
        FaultyFileSystem faulty(c.fault_name, c.fault.value_or(FileFault::creation_fails), c.bytes);
        std::optional<ScopedFileSystem> in_place;
        if (c.fault) in_place.emplace(faulty);
        CapturedMessage message;
        EXPECT_FALSE(run_build_and_check(form, message)) << c.what;
        EXPECT_EQ(faulty.strikes(), c.fault ? 1 : 0) << c.what;
        EXPECT_EQ(message.count, 1) << c.what;
        EXPECT_EQ(message.text, c.message) << c.what;
        EXPECT_EQ(message.icon, c.icon) << c.what;
        EXPECT_EQ(read_file("reelcart.rom"), earlier_image) << c.what;
    }
}

}  // namespace
