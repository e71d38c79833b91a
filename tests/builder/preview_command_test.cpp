// reelcart preview on the probe cartridge: the pictures and the WAV it
// writes, what it prints, and how it refuses bad arguments and files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "preview_command.h"
#include "probe_ascii.h"

namespace {

namespace fs = std::filesystem;

class PreviewCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: ctest runs them side by side.
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("msx_preview_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        rom_ = (dir_ / "probe.rom").string();
        const std::vector<std::uint8_t> rom = make_cartridge(probe_ascii::bytes, 0x8000);
        std::ofstream(rom_, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()),
                                                    static_cast<std::streamsize>(rom.size()));
        out_ = (dir_ / "out").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    int run(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        return run_preview_command(static_cast<int>(argv.size()), argv.data());
    }

    fs::path dir_;
    std::string rom_;
    std::string out_;
};

TEST_F(PreviewCommand, WritesAPictureEveryNTicksAndTheWholeSound)
{
    ::testing::internal::CaptureStdout();
    const int code = run({rom_, "--type", "16k", "--machine", "msx2", "--seconds", "2", "--every", "30", "--out", out_});
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0);
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", i);
        EXPECT_TRUE(fs::exists(fs::path(out_) / name)) << name;
    }
    EXPECT_FALSE(fs::exists(fs::path(out_) / "frame-00004.png"));
    // Two seconds are 120 frames of 59736 T-states; the WAV covers them all.
    const std::uint64_t samples = (120u * frame_tstates_60hz * 44100u + msx_clock_hz - 1) / msx_clock_hz;
    EXPECT_EQ(fs::file_size(fs::path(out_) / "sound.wav"), 44u + 2u * samples);
    EXPECT_NE(printed.find("pictures written: 4"), std::string::npos) << printed;
    // The probe's hook writes one volume per tick: 120 ticks in two seconds,
    // less the dozen or so that pass while the BIOS boots and the probe starts.
    const std::string samples_line = "samples played (channel A volume writes): ";
    const std::size_t at = printed.find(samples_line);
    ASSERT_NE(at, std::string::npos) << printed;
    const int played = std::atoi(printed.c_str() + at + samples_line.size());
    EXPECT_GE(played, 100) << printed;
    EXPECT_LE(played, 120) << printed;
    EXPECT_NE(printed.find("too-fast VRAM accesses (< 29 T-states apart): 0"), std::string::npos) << printed;
}

TEST_F(PreviewCommand, RefusesBadArgumentsWithoutWritingAnything)
{
    const std::vector<std::vector<std::string>> bad{
        {rom_, "--out", out_},                                      // no type
        {rom_, "--type", "32k", "--out", out_},                     // unknown type
        {rom_, "--type", "16k"},                                    // no output folder
        {rom_, "--type", "16k", "--hz", "55", "--out", out_},       // no such rate
        {rom_, "--type", "16k", "--seconds", "0", "--out", out_},   // nothing to run
        {rom_, "--type", "16k", "--every", "x", "--out", out_},     // not a number
        {rom_, "--type", "16k", "--machine", "msx3", "--out", out_},
        {rom_, "--type", "16k", "--colour", "--out", out_},
        {"--type", "16k", "--out", out_},                           // no ROM
        {rom_, "--type", "16k", "--out"},                           // no value
    };
    ::testing::internal::CaptureStderr();
    for (const auto& args : bad)
        EXPECT_EQ(run(args), 2) << args.size();
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(out_));
}

TEST_F(PreviewCommand, NamesAMissingOrUnbootableRom)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({(dir_ / "missing.rom").string(), "--type", "8k", "--out", out_}), 1);
    const std::string missing = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(missing.find("missing.rom"), std::string::npos) << missing;

    const std::string blank = (dir_ / "blank.rom").string();
    std::ofstream(blank, std::ios::binary) << std::string(0x4000, '\xFF');
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({blank, "--type", "16k", "--seconds", "1", "--out", out_}), 1);
    const std::string unbootable = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(unbootable.find("\"AB\""), std::string::npos) << unbootable;
}

}  // namespace
