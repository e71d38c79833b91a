// Whole builds on small generated series, run in a fresh working folder.
#include "run_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <variant>

#include "builder_fixtures.h"
#include "builder_workspace.h"
#include "demo_scene.h"
#include "picture_pair_writer.h"

namespace fs = std::filesystem;

namespace {

struct DialogOutcome {
    bool written;
    CapturedMessage message;
};

DialogOutcome build(const BuildForm& form)
{
    DialogOutcome outcome{};
    outcome.written = run_build_and_check(form, outcome.message);
    return outcome;
}

// A black 256 × 192 series: no block ever changes, every record is 97 bytes
// and lasts 8 ticks.
void write_black_series(int last) { write_uniform_series(0, last, uniform_s02(0, 0), uniform_picture(256, 192, 0, 0, 0)); }

}  // namespace

TEST(RunBuild, RefusalsCarryTheWarningIconAndWriteNothing)
{
    WorkingFolder folder;
    BuildFormValues form = series_form(0, 0);
    const struct {
        const char* what;
        const char* message;
    } cases[] = {
        {"rate", "動画フレームレートが範囲外です"},
        {"path", "S02ファイルを指定して下さい"},
        {"sound", "sound.binファイルが見つかりません : file not found"},
        {"table", "psgtable.binファイルが見つかりません : file not found"},
    };
    for (const auto& c : cases) {
        BuildFormValues f = form;
        if (std::string(c.what) == "rate") f.picture_rate = "5.99";
        if (std::string(c.what) == "path") f.picture_path = "pictures/p0000.bmp";
        if (std::string(c.what) == "table") write_file("sound.bin", {1, 2, 3});
        const DialogOutcome outcome = build(f);
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.message.text, c.message);
        EXPECT_EQ(outcome.message.icon, MessageIcon::warning);
        EXPECT_FALSE(fs::exists("reelcart.rom"));
    }
}

TEST(RunBuild, SoundLongerThanTheSoundAreaIsRefused)
{
    WorkingFolder folder;
    write_sound_files(16);
    write_black_series(0);
    { std::ofstream("sound.bin"); }
    fs::resize_file("sound.bin", 16777217);  // sparse: cheap to write and read
    const DialogOutcome outcome = build(series_form(0, 0));
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.message.text, "sound.bin : サウンドファイルが大きすぎます : sound.bin is longer than 16777216 bytes");
    EXPECT_EQ(outcome.message.icon, MessageIcon::warning);
    EXPECT_FALSE(fs::exists("reelcart.rom"));
}

TEST(RunBuild, OneMegabitHoldsOneHundredTwentyTwoEmptyFrames)
{
    WorkingFolder folder;
    write_sound_files(200000);
    write_black_series(99);
    BuildFormValues form = series_form(0, 99);
    form.picture_rate = "6";  // 1000 ticks
    form.mbit = 1;
    const DialogOutcome outcome = build(form);
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.message.text, "0.99 Mbit :  data over : 122 frames : 16 seconds");
    EXPECT_EQ(outcome.message.icon, MessageIcon::none);
    const auto rom = read_file("reelcart.rom");
    ASSERT_EQ(rom.size(), 131072u);
    EXPECT_EQ(read_u16(rom, 7), 122);
    EXPECT_EQ(rom[13], 60);  // buffer units of a full screen
    // Sound starts at 2646 + 11834 = 14480: bank 0, address 0x4000 + 14480.
    EXPECT_EQ(rom[4], 0);
    EXPECT_EQ(read_u16(rom, 5), 0x4000 + 14480);
    // Records: 96 zero bitmap bytes and the duration 8.
    for (int frame = 0; frame < 122; ++frame) EXPECT_EQ(rom[static_cast<std::size_t>(2646 + 97 * frame + 96)], 8);
    // The sound stream follows with no gap; after 116293 bytes only zeros.
    EXPECT_EQ(rom[14480], 0);
    EXPECT_EQ(rom[14481], 1);
    EXPECT_EQ(rom[14480 + 116292], 116292 % 251);
    EXPECT_TRUE(std::all_of(rom.begin() + 14480 + 116293, rom.end(), [](auto b) { return b == 0; }));
}

TEST(RunBuild, CapacityTestIsExactToTheByte)
{
    // With a sound file of L bytes the 123rd frame (w = 976) needs
    // 2646 + 123 × 97 + L bytes: 131072 fits, one more does not.
    const struct {
        std::int32_t sound;
        const char* summary;
    } cases[] = {
        {116495, "1.00 Mbit :  data over : 123 frames : 16 seconds"},
        {116496, "0.99 Mbit :  data over : 122 frames : 16 seconds"},
    };
    for (const auto& c : cases) {
        WorkingFolder folder;
        write_sound_files(c.sound);
        write_black_series(99);
        BuildFormValues form = series_form(0, 99);
        form.picture_rate = "6";
        form.mbit = 1;
        EXPECT_EQ(build(form).message.text, c.summary);
    }
}

TEST(RunBuild, RecordOfAChangedBlock)
{
    // A 16 × 8 picture: C = 2, R = 1, one bitmap byte. The second block is
    // white on the bitmap and in the picture, so only it changes.
    WorkingFolder folder;
    write_sound_files(1000);
    std::vector<std::uint8_t> s02 = uniform_s02(0, 0);
    for (std::size_t n = 0; n < 8; ++n) {
        s02[7 + 8 + n] = static_cast<std::uint8_t>(0xF0 | n);
        s02[8199 + 8 + n] = 0xF1;
    }
    RgbPicture bitmap = uniform_picture(16, 8, 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) bitmap.pixel(x, y)[1] = 255;
    write_uniform_series(0, 0, s02, bitmap);
    BuildFormValues form = series_form(0, 0);
    form.type = RomType::k8;
    ASSERT_TRUE(build(form).written);
    const auto rom = read_file("reelcart.rom");
    // First frame: bitmap 0x40, 16 block bytes, duration; the second and third
    // (w = 6 is past total_ticks 2) do not exist: one picture, 2 ticks.
    std::vector<std::uint8_t> expected{0x40, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7};
    expected.insert(expected.end(), 8, 0xF1);
    expected.push_back(6);
    EXPECT_EQ(std::vector<std::uint8_t>(rom.begin() + 2660, rom.begin() + 2660 + 18), expected);
    EXPECT_EQ(read_u16(rom, 7), 1);
    // The 1000-byte sound caps the first frame's 1424 bytes.
    EXPECT_EQ(rom[2660 + 18], 0);
    EXPECT_EQ(rom[2660 + 18 + 999], 999 % 251);
    EXPECT_EQ(rom[2660 + 18 + 1000], 0);
    EXPECT_EQ((std::vector<std::uint8_t>{rom[9], rom[10], rom[11], rom[12], rom[14]}),
              (std::vector<std::uint8_t>{0x40 + 11, 1, 15 * 8, 2, 1}));
}

TEST(RunBuild, FillerFramesBetweenSelections)
{
    // frame_ticks 30, every frame 9 ticks, image error 0 (every block of a
    // selection frame changes): selections at 0, 36, 63, 90, 126.
    WorkingFolder folder;
    write_sound_files(100000);
    write_uniform_series(0, 14, uniform_s02(0x0F, 0x41), uniform_picture(128, 96, 0, 0, 0));
    BuildFormValues form = series_form(0, 14);
    form.picture_rate = "6";  // 150 ticks
    form.frame_ticks = "30";
    form.image_error = "0";
    const DialogOutcome outcome = build(form);
    EXPECT_EQ(outcome.message.text, "0.28 Mbit : 5 frames : 2 seconds");
    const auto rom = read_file("reelcart.rom");
    std::size_t at = 2646;
    std::vector<int> selections;
    int w = 0;
    for (int frame = 0; frame < read_u16(rom, 7); ++frame) {
        const bool selected = rom[at] == 0xFF;
        if (selected) selections.push_back(w);
        for (std::size_t k = 0; k < 24; ++k) ASSERT_EQ(rom[at + k], selected ? 0xFF : 0x00);
        at += 24 + (selected ? 192 * 16 : 0);
        EXPECT_EQ(rom[at], 9);
        w += rom[at++];
    }
    EXPECT_EQ(w, 153);
    EXPECT_EQ(selections, (std::vector<int>{0, 36, 63, 90, 126}));
    EXPECT_EQ(rom[4] * 16384 + read_u16(rom, 5) - 0x4000, static_cast<int>(at));  // sound follows at once
}

// A missing picture ends the build, whether a selection frame or a filler
// frame is the first to need it; the same series whole then builds.
TEST(RunBuild, MissingPictureEndsTheBuildWithoutAnImage)
{
    const struct {
        const char* what;
        int last;
        const char* missing;
        const char* picture_rate;
        const char* frame_ticks;
    } cases[] = {
        // Pictures 0, 0, 1, 2 at w = 0, 8, 16, 24, all selection frames.
        {"a selection frame", 3, "pictures/p0002.bmp", "6", "6"},
        // A selection every 20 ticks and a new picture every 2: the frame at
        // tick 9 is a filler and the first to show picture 4.
        {"a filler frame", 9, "pictures/p0004.s02", "30", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingFolder folder;
        write_sound_files(100000);
        write_black_series(c.last);
        fs::remove(c.missing);
        BuildFormValues form = series_form(0, c.last);
        form.picture_rate = c.picture_rate;
        form.frame_ticks = c.frame_ticks;
        const DialogOutcome outcome = build(form);
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.message.text, std::string(c.missing) + "ファイルが見つかりません : file not found");
        EXPECT_EQ(outcome.message.icon, MessageIcon::none);
        EXPECT_FALSE(fs::exists("reelcart.rom"));

        fs::remove_all("pictures");
        write_black_series(c.last);
        EXPECT_TRUE(build(form).written);
    }
}

TEST(RunBuild, FailedSaveKeepsThePreviousImage)
{
    WorkingFolder folder;
    write_sound_files(5000);
    write_black_series(0);
    write_file("reelcart.rom", {1, 2, 3, 4});
    fs::create_directory("reelcart.rom.partial");  // the temporary file cannot be made
    const DialogOutcome outcome = build(series_form(0, 0));
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.message.text, "ファイルを作成できませんでした : file creation error");
    EXPECT_EQ(outcome.message.icon, MessageIcon::none);
    EXPECT_EQ(read_file("reelcart.rom"), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(RunBuild, FileSizeFollowsTypeAndMegabits)
{
    const struct {
        RomType type;
        int mbit;
        std::size_t size;
    } cases[] = {{RomType::k8, 32, 2097152}, {RomType::k8_kon, 32, 2097152}, {RomType::k16, 32, 4194304},
                 {RomType::k16, 2, 262144}};
    for (const auto& c : cases) {
        WorkingFolder folder;
        write_sound_files(5000);
        write_black_series(0);
        BuildFormValues form = series_form(0, 0);
        form.type = c.type;
        form.mbit = c.mbit;
        ASSERT_TRUE(build(form).written);
        EXPECT_EQ(fs::file_size("reelcart.rom"), c.size);
    }
}

TEST(RunBuild, EachBuildOfTheRunStartsFromABlackScreen)
{
    // A white picture redraws every block on the first frame of each build,
    // not only of the program's first build.
    WorkingFolder folder;
    write_sound_files(5000);
    write_uniform_series(0, 3, uniform_s02(0xFF, 0xF0), uniform_picture(128, 96, 255, 255, 255));
    ASSERT_TRUE(build(series_form(0, 3)).written);
    const auto first = read_file("reelcart.rom");
    ASSERT_TRUE(build(series_form(0, 3)).written);
    const auto second = read_file("reelcart.rom");
    EXPECT_EQ(read_u16(second, 7), 2);
    EXPECT_TRUE(std::all_of(second.begin() + 2646, second.begin() + 2646 + 24, [](auto b) { return b == 0xFF; }));
    EXPECT_TRUE(first == second);
}

TEST(RunBuild, ShortVolumeTableIsPaddedWithZeros)
{
    WorkingFolder folder;
    write_sound_files(5000);
    write_file("psgtable.bin", {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    write_black_series(0);
    ASSERT_TRUE(build(series_form(0, 0)).written);
    const auto rom = read_file("reelcart.rom");
    EXPECT_EQ(rom[16 + 9], 9);
    EXPECT_TRUE(std::all_of(rom.begin() + 26, rom.begin() + 784, [](auto b) { return b == 0; }));
}

TEST(RunBuild, PalettesFromTheConfigurationLastForTheRun)
{
    WorkingFolder folder;
    write_sound_files(5000);
    write_black_series(0);
    std::string config = "* MSX1 palette\n";
    for (int colour = 0; colour < 15; ++colour) config += "0 0 0\n";
    config += "6 6 6\n";
    write_file("reelcart_config.txt", std::vector<std::uint8_t>(config.begin(), config.end()));
    BuildFormValues form = series_form(0, 0);
    form.colour_compat = true;
    ASSERT_TRUE(build(form).written);
    EXPECT_EQ(read_file("reelcart.rom")[786 + 28], 0x66);

    // Without the file the colours stay; without the box the block is empty.
    fs::remove("reelcart_config.txt");
    ASSERT_TRUE(build(form).written);
    EXPECT_EQ(read_file("reelcart.rom")[786 + 28], 0x66);
    form.colour_compat = false;
    ASSERT_TRUE(build(form).written);
    const auto rom = read_file("reelcart.rom");
    EXPECT_TRUE(std::all_of(rom.begin() + 784, rom.begin() + 816, [](auto b) { return b == 0; }));

    // The MSX2 table is untouched and is the one used with "MSX2".
    form.colour_compat = true;
    form.msx2 = true;
    ASSERT_TRUE(build(form).written);
    EXPECT_EQ(read_file("reelcart.rom")[786 + 28], 0x77);
}

// A short MSX1 section ends the build and the reading: the MSX2 section
// behind it is not read, and the MSX2 palette stays as it was.
TEST(RunBuild, ShortConfigurationSectionEndsTheBuild)
{
    WorkingFolder folder;
    write_sound_files(5000);
    write_black_series(0);
    std::string config = "* MSX1 palette\n";
    for (int i = 0; i < 47; ++i) config += "1 ";
    config += "\n* MSX2 palette\n";
    for (int i = 0; i < 48; ++i) config += "2 ";
    write_file("reelcart_config.txt", std::vector<std::uint8_t>(config.begin(), config.end()));
    const DialogOutcome outcome = build(series_form(0, 0));
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.message.text, "設定数が不足しています : not enough settings : * MSX1 palette");
    EXPECT_EQ(outcome.message.icon, MessageIcon::warning);
    EXPECT_FALSE(fs::exists("reelcart.rom"));
    EXPECT_EQ(builder_workspace().msx2_palette, msx2_built_in_palette);
}

// A configuration file that cannot be read is passed over without a word:
// the build goes on with the palettes it had.
TEST(RunBuild, AnUnreadableConfigurationFileIsPassedOverSilently)
{
    WorkingFolder folder;
    write_sound_files(5000);
    write_black_series(0);
    fs::create_directory("reelcart_config.txt");  // cannot be opened as a file
    BuildFormValues form = series_form(0, 0);
    form.colour_compat = true;
    const DialogOutcome outcome = build(form);
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.message.icon, MessageIcon::none);
    EXPECT_EQ(outcome.message.text.find("設定"), std::string::npos) << outcome.message.text;
    // Colour 15 of the built-in MSX1 palette: red 7 × 16 + blue 7, green 7.
    const auto rom = read_file("reelcart.rom");
    EXPECT_EQ(rom[786 + 28], 0x77);
    EXPECT_EQ(rom[786 + 29], 0x07);
}

TEST(RunBuild, MoreFramesThanTheHeaderCountsAreRefused)
{
    // 8 × 8 pictures of one tick each: 6554 pictures at 6 a second give
    // 65541 frames, six more than the 16-bit frame count holds.
    WorkingFolder folder;
    write_sound_files(1000);
    write_uniform_series(0, 6553, uniform_s02(0, 0), uniform_picture(8, 8, 0, 0, 0));
    BuildFormValues form = series_form(0, 6553);
    form.picture_rate = "6";
    form.frame_ticks = "1";
    form.mbit = 32;
    const DialogOutcome outcome = build(form);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.message.text,
              "フレーム数が65535を超えます : more than 65535 frames");
    EXPECT_FALSE(fs::exists("reelcart.rom"));
}

// A build told its folder, or handed its inputs in memory, makes the image
// the dialog makes from the same files in the current folder, byte for byte,
// and writes it into that folder only.
TEST(BuildRom, AFolderOrHeldInputsGiveTheImageOfTheCurrentFolder)
{
    WorkingFolder folder;
    write_sound_files(30000);
    fs::create_directories("pictures");
    RgbPicture picture(256, 144);
    std::vector<PicturePairImages> held;
    for (int frame = 0; frame < 12; ++frame) {
        render_demo_frame(frame * 3, picture);
        ASSERT_TRUE(write_picture_pair(picture, series_base("pictures", "p", frame)));
        held.push_back({read_file(series_base("pictures", "p", frame) + ".s02"),
                        read_file(series_base("pictures", "p", frame) + ".bmp")});
    }
    const std::vector<std::uint8_t> sound = read_file("sound.bin");
    const std::vector<std::uint8_t> table = read_file("psgtable.bin");
    fs::create_directories("other");
    fs::copy("pictures", "other/pictures");
    fs::copy("sound.bin", "other/sound.bin");
    fs::copy("psgtable.bin", "other/psgtable.bin");
    fs::create_directories("held");

    for (const BlockChoice choice : {BlockChoice::exact, BlockChoice::paced}) {
        BuildFormValues form = series_form(0, 11);
        form.picture_rate = "10";
        form.choice = choice;
        fs::remove("reelcart.rom");
        CapturedMessage message;
        ASSERT_TRUE(run_build_and_check(form, message)) << message.text;
        const std::vector<std::uint8_t> image = read_file("reelcart.rom");
        fs::remove("reelcart.rom");

        const auto read = read_build_form(form);
        ASSERT_TRUE(std::holds_alternative<BuildParameters>(read));
        const BuildParameters& p = std::get<BuildParameters>(read);
        const BuildOutcome in_other = build_rom(p, {"other", {}, nullptr, nullptr});
        ASSERT_TRUE(in_other.written()) << in_other.fault.message;
        EXPECT_EQ(read_file("other/reelcart.rom"), image);
        EXPECT_EQ(closing_message(in_other), message.text);
        const BuildOutcome from_memory = build_rom(p, {"held", held, &sound, &table});
        ASSERT_TRUE(from_memory.written()) << from_memory.fault.message;
        EXPECT_EQ(read_file("held/reelcart.rom"), image);
        EXPECT_FALSE(fs::exists("reelcart.rom"));
    }
}

// A fault names its file in the folder the build was told, in parts the
// command lines word without reading the dialog's text back.
TEST(BuildRom, FaultsNameTheirFileInTheBuildsFolder)
{
    WorkingFolder folder;
    fs::create_directories("work/pictures");
    const auto read = read_build_form(series_form(0, 0));
    ASSERT_TRUE(std::holds_alternative<BuildParameters>(read));
    const BuildParameters& p = std::get<BuildParameters>(read);

    BuildOutcome outcome = build_rom(p, {"work", {}, nullptr, nullptr});
    EXPECT_EQ(outcome.fault.file, "work/sound.bin");
    EXPECT_EQ(outcome.fault.file_error, FileError::not_found);
    EXPECT_EQ(outcome.fault.message, "work/sound.binファイルが見つかりません : file not found");
    EXPECT_EQ(outcome.icon, MessageIcon::warning);

    const std::vector<std::uint8_t> sound(100, 0);
    const std::vector<std::uint8_t> table(768, 0);
    write_file("work/pictures/p0000.s02", std::vector<std::uint8_t>(100, 0));
    outcome = build_rom(p, {"work", {}, &sound, &table});
    EXPECT_EQ(outcome.fault.file, "work/pictures/p0000.s02");
    EXPECT_EQ(outcome.fault.file_error, FileError::none);
    EXPECT_EQ(outcome.fault.english, "file is shorter than 14343 bytes (it has 100)");
    EXPECT_EQ(outcome.icon, MessageIcon::none);
    EXPECT_FALSE(fs::exists("work/reelcart.rom"));
}
