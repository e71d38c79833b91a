// reelcart keeps Qt and FFmpeg out of every command that needs neither: a
// build from a picture series, a refusal of a missing picture, a preview of
// the cartridge on our MSX without its video, the help and --version. make
// opens FFmpeg for its video file even when that file is missing, and the
// preview for the video it writes, which shows that the dynamic loader's
// report would list those libraries if they were loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "program_run.h"

TEST(ProgramLibraries, OnlyAVideoFileLoadsFfmpegAndNothingLoadsQt)
{
    WorkingFolder folder;
    write_sound_files(7120);
    write_uniform_series(0, 29, uniform_s02(0x0F, 0xF1), uniform_picture(128, 96, 255, 255, 255));
    // In order: the build makes the cartridge the preview then plays.
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        bool opens_ffmpeg;
    } cases[] = {
        {{"--version"}, 0, false},
        {{"preview", "--help"}, 0, false},
        {{"play", "--help"}, 0, false},
        {{"build", "--picture", "pictures/p0000.s02", "--last", "29"}, 0, false},
        {{"build", "--picture", "pictures/q0000.s02"}, 1, false},
        {{"preview", "reelcart.rom", "--seconds", "1", "--out", "out", "--no-video"}, 0, false},
        {{"preview", "reelcart.rom", "--seconds", "1", "--out", "out"}, 0, true},
        {{"make", "missing.mp4"}, 1, true},
    };
    for (const auto& row : cases)
        expect_libraries(REELCART_PATH, row.arguments, row.exit_code, row.opens_ffmpeg, {"libavformat", "libavcodec"});
}
