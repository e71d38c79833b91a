// "reelcart build" as a user runs it: options checked strictly, English
// messages on standard error naming the file or option, the summary on
// standard output, exit status 0, 1 or 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "builder_fixtures.h"
#include "program_run.h"

namespace {

ProgramRun reelcart(const std::vector<std::string>& arguments) { return run_program(REELCART_PATH, arguments); }

}  // namespace

// Runs a table of command lines against one set of input files, then checks the summary text, the
// image sizes and the absence of a note when sound and clip match.
TEST(BuildCommand, CommandLinesGiveTheirStatusAndMessages)
{
    WorkingFolder folder;
    // Far longer than the 7120 that passes without a note at the end of this test: 100000 / 7120
    // is about 14, the length that long_sound expects.
    write_sound_files(100000);  // 14 s of sound for a clip of 1 s
    // Pictures 0 to 29 exist, so --last 30 below asks for just one too many and must name p0030.
    write_uniform_series(0, 29, uniform_s02(0, 0), uniform_picture(128, 96, 0, 0, 0));
    const std::string picture = "pictures/p0000.s02";
    const std::string long_sound = "reelcart: sound.bin: note: the sound lasts 14.0 s";
    // Status 1 goes with files that cannot be found, status 2 with command lines that are refused.
    // Several values lie just past a limit, such as 61 for --rate and 256 for --repeat. "30fps"
    // and "89abc" begin with digits, so a parser that stops at the first other character would
    // wrongly accept them. In "--first --last 5" the next option must not be swallowed as the
    // missing value.
    const CommandLineCase cases[] = {
        {{"build", "--picture", picture, "--last", "29"}, 0, long_sound, true},
        {{"build", "--picture=" + picture, "--last=29", "--ticks", "9", "--fastest", "--msx2"}, 0, long_sound, true},
        {{"build", "--picture", picture, "--type=8kkon", "--mbit", "32", "--psg-buffer", "1.5", "--draw-time", "1.1",
          "--colour-compat"},
         0, long_sound, true},
        {{"build", "--picture", picture, "--last", "30"}, 1,
         "reelcart: pictures/p0030.s02: no such file or directory (ファイルが見つかりません)", false},
        {{"build", "--picture", "pictures/q0000.s02"}, 1, "reelcart: pictures/q0000.s02: no such file", false},
        {{"build", "--picture", picture, "--rate", "61"}, 2, "reelcart: --rate must be a number from 6 to 60, not \"61\"",
         false},
        {{"build", "--picture", picture, "--rate", "30fps"}, 2, "--rate must be a number from 6 to 60, not \"30fps\"",
         false},
        {{"build", "--picture", picture, "--last", "89abc"}, 2,
         "--last must be a whole number from 0 to 9999, not \"89abc\"", false},
        {{"build", "--picture", picture, "--repeat", "256"}, 2, "--repeat must be a whole number from 0 to 255", false},
        {{"build", "--picture", picture, "--first", "5", "--last", "3"}, 2, "--first 5 comes after --last 3", false},
        {{"build", "--picture", picture, "--type", "4k"}, 2, "--type must be 16k, 8k or 8kkon, not \"4k\"", false},
        {{"build", "--picture", picture, "--mbit", "3"}, 2, "--mbit must be 1, 2, 4, 8, 16 or 32, not \"3\"", false},
        {{"build", "--picture", picture, "--psg-buffer", "1"}, 2, "--psg-buffer must be 1.0, 1.2 or 1.5", false},
        {{"build", "--picture", "pictures/p0000.bmp"}, 2, "--picture must name a .s02 picture", false},
        {{"build"}, 2, "reelcart: --picture is required", false},
        {{"build", "--bogus", "--last", "5"}, 2, "reelcart: unknown option --bogus", false},
        {{"build", "--picture", picture, "--first"}, 2, "reelcart: --first needs a value", false},
        {{"build", "--picture", picture, "--first", "--last", "5"}, 2, "reelcart: --first needs a value", false},
        {{"build", "--picture", picture, "--fastest=1"}, 2, "reelcart: --fastest takes no value", false},
        {{"build", "--picture", picture, "extra"}, 2, "unexpected argument \"extra\"", false},
        {{"build", "--help"}, 0, "", true},
        {{"build", "-h"}, 0, "", true},
        {{"--help"}, 0, "", true},
        {{"--version"}, 0, "", true},
        {{"make-coffee"}, 2, "reelcart: unexpected argument \"make-coffee\"", false},
    };
    for (const CommandLineCase& row : cases) {
        // Removes the image of the row before, so that the check below speaks of this run alone.
        std::filesystem::remove("reelcart.rom");
        const ProgramRun run = reelcart(row.arguments);
        expect_run_matches(row, run);
        // The help and version rows also exit with 0 but have at most two arguments, while each
        // row that builds has more. Every other row must leave no image behind.
        const bool builds = row.exit_code == 0 && row.arguments.size() > 2;
        EXPECT_EQ(std::filesystem::exists("reelcart.rom"), builds) << row.arguments.back();
    }

    // The summary and the image are the dialog's.
    EXPECT_EQ(reelcart({"build", "--picture", picture, "--last", "29"}).out,
              "reelcart.rom: 0.08 Mbit : 11 frames : 1 seconds\n");
    // 8 Mbit, the size without --mbit: 8 * 131072 bytes. The summary counts only 0.08 Mbit, so the
    // file is much larger than the amount it reports.
    EXPECT_EQ(std::filesystem::file_size("reelcart.rom"), 1048576u);
    EXPECT_EQ(reelcart({"build", "--picture", picture, "--last", "29", "--mbit", "1", "--repeat", "0"}).out,
              "reelcart.rom: 0.08 Mbit : 11 frames : 1 seconds\n");
    // 1 Mbit is 1024 * 1024 / 8 bytes. The summary stays the same as above, since --mbit changes
    // the size of the file and not the reported amount.
    EXPECT_EQ(std::filesystem::file_size("reelcart.rom"), 131072u);
    // Searched for in standard output, as help that was asked for is a result and not an error.
    EXPECT_NE(reelcart({"build", "--help"}).out.find("--psg-buffer 1.0|1.2|1.5"), std::string::npos);
    EXPECT_NE(reelcart({"--version"}).out.find("reelcart "), std::string::npos);

    // A sound about as long as the clip passes without a note.
    write_sound_files(7120);
    const ProgramRun matching = reelcart({"build", "--picture", picture, "--last", "29"});
    EXPECT_EQ(matching.exit_code, 0);
    // Compared whole and not searched, so any note at all fails the test.
    EXPECT_EQ(matching.err, "");
}

// Puts a directory where a file should be, first for an input and then for the output. Opening it
// as a file fails whatever rights the user has, which removing permissions would not ensure.
TEST(BuildCommand, NamesTheFileThatCannotBeReadOrWrittenAndWhy)
{
    WorkingFolder folder;
    write_sound_files(7120);
    write_uniform_series(0, 29, uniform_s02(0, 0), uniform_picture(128, 96, 0, 0, 0));
    const std::vector<std::string> build{"build", "--picture", "pictures/p0000.s02", "--last", "29"};

    // Kept so that the table can be put back; otherwise the second run would stop at the table and
    // never show the fault of the image.
    const std::vector<std::uint8_t> table = read_file("psgtable.bin");
    std::filesystem::remove("psgtable.bin");
    std::filesystem::create_directory("psgtable.bin");
    const ProgramRun folder_table = reelcart(build);
    EXPECT_EQ(folder_table.exit_code, 1);
    EXPECT_NE(folder_table.err.find("reelcart: psgtable.bin: is a directory (ファイルをオープンできません)"),
              std::string::npos)
        << folder_table.err;
    // The directory is empty, so remove can delete it, and it must go before a file can take its
    // name.
    std::filesystem::remove("psgtable.bin");
    write_file("psgtable.bin", table);

    std::filesystem::create_directory("reelcart.rom");
    const ProgramRun folder_rom = reelcart(build);
    EXPECT_EQ(folder_rom.exit_code, 1);
    EXPECT_NE(folder_rom.err.find("reelcart: reelcart.rom: is a directory"), std::string::npos) << folder_rom.err;
    // No summary may appear for an image that was not written.
    EXPECT_EQ(folder_rom.out, "");
}
