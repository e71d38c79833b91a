// The "reelcart build" command line: options as dialog fields, the message on
// standard output, exit code 0 with an image and 1 without.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "builder_fixtures.h"

namespace {

struct CommandRun {
    int exit_code;
    std::string output;
};

CommandRun reelcart_build(const std::string& arguments)
{
    const std::string command = std::string(REELCART_PATH) + " build " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    CommandRun run{-1, {}};
    if (pipe == nullptr) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(BuildCommand, ExitCodesAndMessages)
{
    WorkingFolder folder;
    write_sound_files(100000);
    write_uniform_series(0, 29, uniform_s02(0, 0), uniform_picture(128, 96, 0, 0, 0));
    const struct {
        const char* arguments;
        int exit_code;
        const char* output;
        std::uintmax_t size = 0;
    } cases[] = {
        {"--picture pictures/p0000.s02 --last 29", 0, "0.08 Mbit : 11 frames : 1 seconds\n", 1048576},
        {"--picture=pictures/p0000.s02 --last '  29x' --ticks 9 --fastest --msx2", 0,
         "0.08 Mbit : 7 frames : 1 seconds\n"},
        {"--picture pictures/p0000.s02 --last 30", 1, "pictures/p0030.s02ファイルが見つかりません : file not found\n"},
        {"--picture pictures/p0000.s02 --rate 61", 1, "動画フレームレートが範囲外です\n"},
        {"--picture pictures/p0000.s02 --type 8kkon --mbit 32 --psg-buffer 1.5 --draw-time 1.1 --colour-compat", 0,
         "0.03 Mbit : 1 frames : 0 seconds\n", 2097152},
        {"--picture pictures/p0000.s02 --last 29 --type 16k --mbit 1 --repeat 0", 0, "0.08 Mbit : 11 frames : 1 seconds\n",
         131072},
        {"--type 4k", 2, ""},
        {"--mbit 3", 2, ""},
        {"--psg-buffer 1", 2, ""},
        {"--bogus", 2, ""},
        {"--first", 2, ""},
        {"--fastest=1", 2, ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("reelcart.rom");
        const CommandRun run = reelcart_build(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments;
        EXPECT_EQ(run.output, c.output) << c.arguments;
        EXPECT_EQ(std::filesystem::exists("reelcart.rom"), c.exit_code == 0) << c.arguments;
        if (c.size != 0 && c.exit_code == 0) {
            EXPECT_EQ(std::filesystem::file_size("reelcart.rom"), c.size);
        }
    }

    const CommandRun help = reelcart_build("--help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.output.find("--psg-buffer 1.0|1.2|1.5"), std::string::npos);
}
