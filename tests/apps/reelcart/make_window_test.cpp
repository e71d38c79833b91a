// "reelcart make --window" as a user opens it with a video, on a display of
// the test's own: it makes the cartridge with the command line's chain and
// ends playing it; a video it cannot read gets the command line's words.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "decoded_video.h"
#include "demo_scene.h"
#include "program_run.h"
#include "video_clip_writer.h"
#include "virtual_display.h"

namespace {

namespace fs = std::filesystem;

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

ProgramRun reelcart(const std::vector<std::string>& arguments, const Environment& env = {})
{
    return run_program(REELCART_PATH, arguments, env);
}

TEST(MakeWindow, MakesTheCartridgeOfTheVideoItOpensWithAndPlaysIt)
{
    WorkingFolder folder;
    ClipFormat clip;
    clip.frame_count = 45;
    clip.sample_rate = 44100;
    ASSERT_EQ(write_video_clip("scene.mkv", clip, [](int index, RgbPicture& picture) { render_demo_frame(index, picture); },
                               [](int, long long n) { return 0.3 * std::sin(static_cast<double>(n) * 0.06); }),
              "");
    const VirtualDisplay display;
    ASSERT_NE(display.name(), "") << "Xvfb did not start (Debian package xvfb)";
    const ProgramRun run = reelcart(
        {"make", "--window", "scene.mkv", "--type", "8k", "--quit-after", "1", "--screenshot", "shot.png"}, display.environment());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Beside the video, as the command line makes it.
    EXPECT_GT(fs::file_size("scene.rom"), 0u);
    EXPECT_TRUE(fs::exists("scene.reelcart/sound.bin"));
    // The window, with the player under its choices, was on the screen.
    const DecodedVideo shot = decode_video_file("shot.png");
    ASSERT_EQ(shot.error, "");
    EXPECT_GE(shot.height, 216 + 200);
    // The cartridge is the 8k one asked for: the preview says so.
    const ProgramRun preview = reelcart({"preview", "scene.rom", "--seconds", "1", "--out", "p", "--no-video"});
    EXPECT_NE(preview.out.find("cartridge type: 8k"), std::string::npos) << preview.out;
}

TEST(MakeWindow, SaysWhatTheCommandLineSaysOfAnUnreadableVideoAndNeedsADisplay)
{
    WorkingFolder folder;
    write_file("broken.mp4", std::vector<std::uint8_t>(4000, 0x5A));
    const ProgramRun line = reelcart({"make", "broken.mp4", "--no-preview"});
    ASSERT_EQ(line.exit_code, 1);
    const std::string reason = line.err.substr(line.err.find("broken.mp4: ") + 12);
    const VirtualDisplay display;
    ASSERT_NE(display.name(), "");
    const ProgramRun window = reelcart({"make", "--window", "broken.mp4", "--quit-after", "1"}, display.environment());
    EXPECT_EQ(window.exit_code, 1);
    EXPECT_NE(window.err.find("broken.mp4: " + reason), std::string::npos) << window.err << " / " << reason;
    EXPECT_FALSE(fs::exists("broken.rom"));

    const ProgramRun headless =
        reelcart({"make", "--window"}, {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"QT_QPA_PLATFORM", {}}});
    EXPECT_EQ(headless.exit_code, 1);
    EXPECT_NE(headless.err.find("Use the command line instead: \"reelcart make\""), std::string::npos) << headless.err;
    EXPECT_EQ(reelcart({"make"}).exit_code, 2);
}

}  // namespace
