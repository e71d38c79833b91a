// "reelcart play" as a user runs it, on a display of the test's own: the
// window shows the cartridge's picture, and files that are no cartridge are
// refused on the command line, naming the file, before any window opens.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "decoded_video.h"
#include "demo_scene.h"
#include "machine.h"
#include "machine_fixture.h"
#include "picture_pair_writer.h"
#include "probe_ascii.h"
#include "program_run.h"
#include "screen_frame.h"
#include "virtual_display.h"
#include "virtual_sound.h"

namespace {

namespace fs = std::filesystem;

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

ProgramRun reelcart(const std::vector<std::string>& arguments, const Environment& env = {})
{
    return run_program(REELCART_PATH, arguments, env);
}

// A cartridge of one still picture (the bundled scene's first), so that the
// window's picture does not depend on the moment it is photographed.
class PlayCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_sound_files(3 * 7040);
        fs::create_directory("pictures");
        RgbPicture picture(256, 192);
        render_demo_frame(0, picture);
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(write_picture_pair(picture, series_base("pictures", "p", i)));
        ASSERT_EQ(reelcart({"build", "--picture", "pictures/p0000.s02", "--last", "29"}).exit_code, 0);
    }
    WorkingFolder folder_;
};

TEST_F(PlayCommand, TheWindowShowsTheCartridgesPictureWithSquarePixels)
{
    const VirtualDisplay display;
    ASSERT_NE(display.name(), "") << "Xvfb did not start (Debian package xvfb)";
    Environment environment = display.environment();
    for (const auto& variable : VirtualSound::no_sound_environment()) environment.push_back(variable);
    const ProgramRun run = reelcart({"play", "reelcart.rom", "--quit-after", "2", "--screenshot", "shot.png"}, environment);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // No sound device: said once, and the wall clock paces the play.
    EXPECT_NE(run.err.find("reelcart: no sound device to play on; the cartridge plays silent\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("by the wall clock (silent)"), std::string::npos) << run.err;
    const DecodedVideo shot = decode_video_file("shot.png");
    ASSERT_EQ(shot.error, "");
    ASSERT_EQ(shot.pictures.size(), 1u);

    // The test machine's frame once the picture is drawn, at twice its size
    // as the window first opens.
    MachineConfig config;
    config.cartridge = read_file("reelcart.rom");
    Machine machine(config);
    ASSERT_TRUE(machine.boot());
    machine.run_for(100 * frame_tstates_60hz);
    const RgbImage want = scale_pixels(render_screen_frame(machine.vdp()), 2);
    ASSERT_EQ(shot.width, want.width);
    ASSERT_EQ(shot.height, want.height);
    std::size_t same = 0;
    for (std::size_t k = 0; k < want.rgb.size(); k += 3)
        same += shot.pictures[0][k] == want.rgb[k] && shot.pictures[0][k + 1] == want.rgb[k + 1] &&
                shot.pictures[0][k + 2] == want.rgb[k + 2];
    EXPECT_GT(static_cast<double>(same) / static_cast<double>(want.rgb.size() / 3), 0.99);
}

// What a timed run says of its play: ticks heard, seconds of the clock that
// paced it and which clock, underruns.
struct PlayReport {
    unsigned long long ticks = 0;
    double seconds = 0;
    std::string clock;
    int underruns = -1;
};

PlayReport play_report(const std::string& err)
{
    static const std::regex line(R"(reelcart: played (\d+) ticks in ([0-9.]+) s by the ([^,]+), (\d+) sound underruns)");
    PlayReport report;
    std::smatch match;
    if (!std::regex_search(err, match, line)) return report;
    report.ticks = std::stoull(match[1]);
    report.seconds = std::stod(match[2]);
    report.clock = match[3];
    report.underruns = std::stoi(match[4]);
    return report;
}

TEST_F(PlayCommand, PlaysThroughTheSoundDeviceAtItsPace)
{
    VirtualSound sound;
    if (!sound.installed()) GTEST_SKIP() << sound.problem();
    ASSERT_NE(sound.server(), "") << sound.problem();
    const VirtualDisplay display;
    ASSERT_NE(display.name(), "") << "Xvfb did not start (Debian package xvfb)";
    Environment environment = display.environment();
    for (const auto& variable : sound.environment()) environment.push_back(variable);

    // What the device plays, heard at its monitor.
    constexpr int rate = 22050;
    ASSERT_TRUE(sound.start_recording("heard.raw", rate));
    const ProgramRun run = reelcart({"play", "reelcart.rom", "--quit-after", "3"}, environment);
    sound.stop_recording();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err.find("no sound device"), std::string::npos) << run.err;

    // Paced by the device: the ticks heard are its clock's, within one.
    const PlayReport report = play_report(run.err);
    EXPECT_EQ(report.clock, "sound device's clock") << run.err;
    EXPECT_GT(report.seconds, 1.0) << run.err;
    EXPECT_LE(std::abs(static_cast<double>(report.ticks) - report.seconds * 3579545.0 / 59736.0), 1.0) << run.err;

    // The cartridge's sound reached the device: half a second of it at least
    // (the stream lasts three), loud, not the silence a silent player leaves.
    const std::vector<std::uint8_t> bytes = read_file("heard.raw");
    std::size_t loud = 0;
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
        const auto sample = static_cast<std::int16_t>(bytes[k] | bytes[k + 1] << 8);
        loud += std::abs(sample) > 1000;
    }
    EXPECT_GT(loud, static_cast<std::size_t>(rate / 2)) << bytes.size() / 2 << " samples heard";
}

TEST_F(PlayCommand, RefusesWhatIsNoCartridgeAndPointsToTheCommandLineWithoutADisplay)
{
    write_file("empty.rom", {});
    std::vector<std::uint8_t> cut = read_file("reelcart.rom");
    cut.resize(70000);
    write_file("cut.rom", cut);
    write_file("probe.rom", make_cartridge(probe_ascii::bytes, 0x8000));
    const Environment no_display{{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"QT_QPA_PLATFORM", {}}};
    const CommandLineCase cases[] = {
        {{"play", "probe.rom"}, 1, "reelcart: probe.rom: no reelcart engine in the image", false},
        {{"play", "empty.rom"}, 1, "reelcart: empty.rom: the file is empty", false},
        {{"play", "cut.rom"}, 1, "reelcart: cut.rom: not a whole cartridge: 70000 bytes", false},
        {{"play", "missing.rom"}, 1, "reelcart: missing.rom: no such file or directory", false},
        {{"play", "reelcart.rom", "--type", "8k"}, 1, "the cartridge is built for --type 16k, not 8k", false},
        {{"play", "reelcart.rom"}, 1, "Use the command line instead: \"reelcart preview\"", false},
        {{"play", "reelcart.rom", "--quit-after", "-1"}, 2, "--quit-after", false},
        {{"play"}, 2, "reelcart: ROM is required", false},
    };
    for (const CommandLineCase& row : cases) expect_run_matches(row, reelcart(row.arguments, no_display));
}

}  // namespace
