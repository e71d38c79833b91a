// reelcart import: the picture half of reelcart make, for users who build
// their cartridges by hand.
#include "import_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "command_messages.h"
#include "interrupt_signal.h"
#include "media_functions.h"
#include "option_checks.h"
#include "picture_options.h"
#include "shell_word.h"
#include "terminal_progress.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* program = "reelcart";

struct ImportOptions {
    std::string video;
    std::string out;
    PictureOptions pictures;
};

// Runs in the order of the exit codes: wrong options end with 2 before anything is created, and
// what fails later ends with 1.
int import(const ImportOptions& options)
{
    SeriesSettings settings;
    // 6 and false stand where make passes its ticks per frame and its --msx2 flag, as import has
    // neither option.
    if (std::string problem = read_picture_options(options.pictures, 6, false, settings); !problem.empty()) {
        report_problem(program, "", problem);
        return 2;
    }
    std::error_code error;
    // A folder that exists already is no error, so a second import can go to the same place. The
    // error_code form reports failure without throwing.
    fs::create_directories(options.out, error);
    if (error) {
        report_problem(program, options.out, "cannot create the folder: " + system_reason(error.value()));
        return 1;
    }
    const MediaFunctions* media = media_functions(program);
    if (media == nullptr) return 1;
    InterruptCatcher interrupt;
    // Drops the folder and the last extension: "films/a.b.mp4" gives "a.b". The picture files and
    // the printed build command both start with this name.
    const std::string name = fs::path(options.video).stem().string();
    TerminalProgressSink progress("importing");
    const SeriesResult result = media->import_picture_series(options.video, options.out, name, settings, progress);
    // Asked before the message, so that a cancelled run is reported as cancelled and not as a
    // failure.
    if (result.cancelled) {
        report_problem(program, options.video, "cancelled; the pictures written so far are whole");
        return interrupt.exit_code_or_die(1);
    }
    if (!result.message.empty()) {
        report_problem(program, "", result.message);
        return 1;
    }
    if (result.skipped_frames > 0)
        report_note(program, options.video,
                    std::to_string(result.skipped_frames) + " frames could not be decoded and were skipped");
    // Pictures count from 0, so 120 of them end at 0119. The temporary strings behind the c_str()
    // calls live until printf returns.
    std::printf("%s: %d pictures of %dx%d at %g a second: %s0000 to %s%04d (.s02 and .bmp)\n",
                options.video.c_str(), result.pictures, result.size.width, result.size.height, settings.rate,
                (fs::path(options.out) / name).c_str(), (fs::path(options.out) / name).c_str(), result.pictures - 1);
    // The path goes through shell_word because the line is meant to be pasted into a shell, where
    // a space in a folder name would split it. The rate is the one the series was made with, which
    // the build needs to keep the clip's speed.
    std::printf("build with: reelcart build --picture %s --last %d --rate %g\n",
                shell_word((fs::path(options.out) / name).string() + "0000.s02").c_str(), result.pictures - 1,
                settings.rate);
    return 0;
}

}  // namespace

void add_import_command(ProgramCommandLine& line)
{
    // Shared with the callback, which runs after this function has returned; the parser writes
    // into the same object.
    auto options = std::make_shared<ImportOptions>();
    CLI::App* command = line.add_command(
        "import",
        "Turn a video file's pictures into a SCREEN 2 picture series (NAME0000.s02 with NAME0000.bmp ...) in DIR, "
        "NAME being the video's file name without its extension.",
        [options] { return import(*options); });
    command->add_option("VIDEO", options->video, "the video file (anything FFmpeg reads)")->required();
    add_text_option(*command, "--out", options->out, "the folder for the pictures (made when missing)")
        ->required()
        ->type_name("DIR");
    add_picture_options(*command, options->pictures);
    command->footer("Exit status: 0 written, 1 failed, 2 wrong command line.");
}
