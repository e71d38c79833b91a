// "reelcart preview" as a user runs it: cartridges of each type found from
// their engine, the pictures and the WAV it writes, what it prints, and how
// it refuses bad arguments and files without touching the output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "machine_fixture.h"
#include "probe_ascii.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

ProgramRun reelcart(const std::vector<std::string>& arguments) { return run_program(REELCART_PATH, arguments); }

// A working folder with a small clip, a cartridge of each type built from it
// (16k.rom, 8k.rom, 8kkon.rom) and the probe program, which is no reelcart
// cartridge.
class PreviewCommand : public ::testing::Test {
protected:
    // gtest constructs folder_ before it calls SetUp, so the relative names here and in the tests
    // rely on that member. A failed ASSERT in SetUp makes gtest skip the test body, so no test
    // runs on half a set of cartridges.
    void SetUp() override
    {
        write_sound_files(7120);
        write_uniform_series(0, 29, uniform_s02(0x0F, 0xF1), uniform_picture(128, 96, 255, 255, 255));
        // Each build leaves its cartridge as reelcart.rom, so it is renamed before the next build
        // writes that name again.
        for (const char* type : {"16k", "8k", "8kkon"}) {
            ASSERT_EQ(reelcart({"build", "--picture", "pictures/p0000.s02", "--last", "29", "--type", type}).exit_code,
                      0);
            fs::rename("reelcart.rom", std::string(type) + ".rom");
        }
        // The probe is refused when preview has to find the type itself and runs once --type is
        // given; the tests below use it both ways.
        write_file("probe.rom", make_cartridge(probe_ascii::bytes, 0x8000));
    }
    WorkingFolder folder_;
};

TEST_F(PreviewCommand, CommandLinesGiveTheirStatusAndMessages)
{
    write_file("empty.rom", {});
    // Every byte is 0xFF, so the "AB" header cannot be there. The row that uses it gives --type,
    // and the refusal it expects is about the header, not about a missing engine.
    write_file("blank.rom", std::vector<std::uint8_t>(0x4000, 0xFF));
    std::vector<std::uint8_t> cut = read_file("16k.rom");
    // 1 Mbit is 131072 bytes, so 100000 is none of the sizes a whole cartridge can have.
    cut.resize(100000);
    write_file("cut.rom", cut);
    // A row holds the arguments, the exit status, a message and a flag that is true in just the
    // rows that exit with 0. Status 2 stands for a command line that is wrong in itself, status 1
    // for a file that cannot be previewed.
    const CommandLineCase cases[] = {
        {{"preview", "probe.rom", "--type", "16k", "--seconds", "1", "--out", "out"}, 0, "", true},
        {{"preview", "8kkon.rom", "--seconds=1", "--hz=50", "--vdp-wait", "--machine", "msx2+", "--out=out"}, 0, "",
         true},
        {{"preview", "probe.rom", "--out", "out"}, 1, "reelcart: probe.rom: no reelcart engine in the image", false},
        {{"preview", "8k.rom", "--type", "16k", "--out", "out"}, 1,
         "reelcart: 8k.rom: the cartridge is built for --type 8k, not 16k", false},
        {{"preview", "empty.rom", "--out", "out"}, 1, "reelcart: empty.rom: the file is empty", false},
        {{"preview", "cut.rom", "--out", "out"}, 1,
         "reelcart: cut.rom: not a whole cartridge: 100000 bytes, where a reelcart cartridge is 1, 2, 4, 8, 16 or 32 "
         "Mbit", false},
        {{"preview", "missing.rom", "--out", "out"}, 1, "reelcart: missing.rom: no such file or directory", false},
        {{"preview", "pictures", "--out", "out"}, 1, "reelcart: pictures: is a directory", false},
        {{"preview", "blank.rom", "--type", "16k", "--out", "out"}, 1, "no cartridge header \"AB\"", false},
        {{"preview", "16k.rom", "--type", "32k", "--out", "out"}, 2, "--type must be 16k, 8k or 8kkon, not \"32k\"",
         false},
        {{"preview", "16k.rom"}, 2, "reelcart: --out is required", false},
        {{"preview", "--out", "out"}, 2, "reelcart: ROM is required", false},
        {{"preview", "16k.rom", "--hz", "55", "--out", "out"}, 2, "--hz must be 60 or 50, not \"55\"", false},
        {{"preview", "16k.rom", "--seconds", "0", "--out", "out"}, 2,
         "--seconds must be a whole number from 1 to 600, not \"0\"", false},
        {{"preview", "16k.rom", "--every", "x", "--out", "out"}, 2, "--every must be a whole number from 1 to 1000000",
         false},
        {{"preview", "16k.rom", "--machine", "msx3", "--out", "out"}, 2,
         "--machine must be msx1, msx2, msx2+ or turbor", false},
        {{"preview", "16k.rom", "--colour", "--out", "out"}, 2, "reelcart: unknown option --colour", false},
        {{"preview", "16k.rom", "--out"}, 2, "reelcart: --out needs a value", false},
        {{"preview", "16k.rom", "--seconds", "--out", "out"}, 2, "reelcart: --seconds needs a value", false},
        {{"preview", "16k.rom", "other.rom", "--out", "out"}, 2, "unexpected argument \"other.rom\"", false},
        {{"preview", "-h"}, 0, "", true},
    };
    for (const CommandLineCase& row : cases) {
        // The folder goes before each run, so that finding it afterwards tells of this row alone.
        fs::remove_all("out");
        expect_run_matches(row, reelcart(row.arguments));
        // A refused run must not create the folder. The row with -h also exits with 0 but has just
        // two arguments and names no folder, hence the test for more than two.
        EXPECT_EQ(fs::exists("out"), row.exit_code == 0 && row.arguments.size() > 2) << row.arguments[1];
    }
    // The defaults are in the help.
    const std::string help = reelcart({"preview", "--help"}).out;
    EXPECT_NE(help.find("(default: msx1)"), std::string::npos) << help;
    EXPECT_NE(help.find("(default: 60)"), std::string::npos) << help;
}

TEST_F(PreviewCommand, FindsEachCartridgeTypeFromItsEngine)
{
    for (const std::string type : {"16k", "8k", "8kkon"}) {
        // No --type here, so the type must come from the cartridge itself. Each type gets an
        // output folder of its own, so a picture from one run cannot stand in for another's.
        const ProgramRun run = reelcart({"preview", type + ".rom", "--seconds", "2", "--out", type});
        ASSERT_EQ(run.exit_code, 0) << type << run.err;
        EXPECT_NE(run.out.find("cartridge type: " + type + " (found from its engine)\n"), std::string::npos)
            << run.out;
        // The white clip is on the screen: the engine drew its frames.
        const std::smatch frames = [&] {
            // The match holds iterators into run.out, not copies of the text. It may leave the
            // lambda because run lives to the end of the loop body.
            std::smatch match;
            std::regex_search(run.out, match, std::regex("frames drawn: ([0-9]+)"));
            return match;
        }();
        // A search without a match leaves the result empty, and reading frames[1] as a number
        // would then throw.
        ASSERT_FALSE(frames.empty()) << run.out;
        EXPECT_GT(std::stoi(frames[1]), 0) << type;
        EXPECT_TRUE(fs::exists(fs::path(type) / "frame-00001.png")) << type;
    }
}

TEST_F(PreviewCommand, WritesAPictureEveryNTicksAndTheWholeSound)
{
    fs::create_directory("out");
    write_file("out/frame-00042.png", {1, 2, 3});  // from an earlier run
    write_file("out/notes.txt", {1});
    const ProgramRun run = reelcart(
        {"preview", "probe.rom", "--type", "16k", "--machine", "msx2", "--seconds", "2", "--every", "30", "--out", "out"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Two seconds at 60 Hz are 120 ticks, and one picture every 30 ticks makes four, numbered from
    // 0 to 3.
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", i);
        EXPECT_TRUE(fs::exists(fs::path("out") / name)) << name;
    }
    EXPECT_FALSE(fs::exists("out/frame-00004.png"));
    // The new run has no picture 42, so this one can only be the earlier run's. Pictures left from
    // before must go, while a file the preview did not name, such as notes.txt, must stay.
    EXPECT_FALSE(fs::exists("out/frame-00042.png"));
    EXPECT_TRUE(fs::exists("out/notes.txt"));
    // A picture a second on the contact sheet, and the video of every tick.
    EXPECT_TRUE(fs::exists("out/contact.png"));
    // The video takes its name from the cartridge: probe.rom gives probe.mp4.
    EXPECT_TRUE(fs::exists("out/probe.mp4"));
    // Two seconds are 120 frames of 59736 T-states; the WAV covers them all.
    const std::uint64_t samples = (120u * frame_tstates_60hz * 44100u + msx_clock_hz - 1) / msx_clock_hz;
    // A header of 44 bytes, then two bytes for each sample.
    EXPECT_EQ(fs::file_size("out/sound.wav"), 44u + 2u * samples);
    EXPECT_NE(run.out.find("pictures written: 4"), std::string::npos) << run.out;
    // The probe's hook writes one volume per tick: about 120 in two seconds.
    std::smatch played;
    ASSERT_TRUE(std::regex_search(run.out, played, std::regex("samples played \\(channel A volume writes\\): ([0-9]+)")))
        << run.out;
    EXPECT_GE(std::stoi(played[1]), 100);
    // The upper bound is the tight one: a hook that ran twice a tick would give about 240 writes.
    EXPECT_LE(std::stoi(played[1]), 121);
    EXPECT_NE(run.out.find("too-fast VRAM accesses (< 29 T-states apart): 0"), std::string::npos) << run.out;
    // No terminal, no progress bar.
    EXPECT_EQ(run.err, "");
}

TEST_F(PreviewCommand, AVideoThatCannotBeWrittenIsNamedAndTheEarlierOneKept)
{
    // A folder stands where the file should be created, and it is not empty, so a plain remove
    // cannot clear it away either.
    fs::create_directories("out/16k.mp4.part/inside");  // where the new video is written first
    write_file("out/16k.mp4", {1, 2, 3});                // an earlier run's
    const ProgramRun run = reelcart({"preview", "16k.rom", "--seconds", "1", "--out", "out"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("reelcart: out/16k.mp4: cannot create out/16k.mp4.part: "), std::string::npos) << run.err;
    // The three bytes show that the finished name is left alone until a new video is complete.
    EXPECT_EQ(read_file("out/16k.mp4"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(fs::exists("out/16k.mp4.part/inside"));
}

TEST_F(PreviewCommand, NamesTheFileItCannotWriteAndWhy)
{
    // Here the folder takes the place of the finished file itself, so the message names sound.wav
    // and not a temporary name.
    fs::create_directories("out/sound.wav/inside");
    const ProgramRun run = reelcart({"preview", "16k.rom", "--seconds", "1", "--out", "out"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("reelcart: out/sound.wav: is a directory"), std::string::npos) << run.err;
    // A run that fails prints no summary, so nothing on standard output can be taken for a result.
    EXPECT_EQ(run.out, "");
}

}  // namespace
