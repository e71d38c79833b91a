/*
 * Opens the make window from the player module and hands it the callbacks it works through:
 * describing a video, making a cartridge and loading the result to play. open_make_window turns
 * the command line's options into the window's starting choices. A make then goes through
 * make_for_window, which lays the current choices over a copy of those options and runs
 * make_settings and make_cartridge. That run moves the whole process into the video's folder, so
 * paths that must outlast it are made absolute.
 */
#include "make_window_command.h"

#include <cstdio>
#include <filesystem>

#include "command_messages.h"
#include "make_command.h"
#include "make_steps.h"
#include "make_window_start.h"
#include "option_checks.h"
#include "preview_cartridge.h"
#include "program_module.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* program = "reelcart";

// The window's choices over the command line's options, then the chain as
// "reelcart make" runs it, in the video's folder: NAME.rom and NAME.reelcart/
// go beside the video.
MakeWindowRun make_for_window(MakeOptions options, const MakeWindowChoices& choices, MakeReporter& reporter)
{
    MakeWindowRun run;
    // Taken before the folder changes below; a relative name would afterwards resolve against the
    // wrong place.
    const fs::path video = fs::absolute(choices.video);
    options.video = video.filename().string();
    // An empty output lets the cartridge be named after the video, whatever the command line gave.
    options.output.clear();
    options.pictures.fill = choices.fill;
    options.pictures.fit = !choices.fill;
    options.pictures.rate = choices.rate;
    options.build.type = choices.type;
    options.build.mbit = choices.mbit;
    std::error_code moved;
    // The chain works with relative names, so this is what puts its files beside the video. The
    // process stays in that folder after the run.
    fs::current_path(video.parent_path(), moved);
    if (moved) {
        run.failed_file = video.parent_path().string();
        run.failure = "cannot work in the folder: " + system_reason(moved.value());
        return run;
    }
    MakeSettings settings;
    if (std::string problem = make_settings(options, settings); !problem.empty()) {
        run.failure = std::move(problem);
        return run;
    }
    const MediaFunctions* media = media_functions(program);
    if (media == nullptr) {
        run.failed_file = choices.video;
        run.failure = "cannot be read without the media module";
        return run;
    }
    const MakeResult result = make_cartridge(settings, *media, reporter);
    run.cancelled = result.cancelled;
    // An empty name must stay empty, since joining it would name the folder as the failed file. A
    // relative clip.rom for a video in /videos becomes /videos/clip.rom.
    run.failed_file = result.failed_file.empty() || fs::path(result.failed_file).is_absolute()
                          ? result.failed_file
                          : (video.parent_path() / result.failed_file).string();
    run.failure = result.failure;
    // A cancelled run may carry no failure text, so both are tested; rom_path stays empty in
    // either case.
    if (result.cancelled || !result.failure.empty()) return run;
    run.rom_path = (video.parent_path() / settings.output_path).string();
    run.work_folder = (video.parent_path() / settings.work_folder).string();
    char summary[200];
    // The picture count includes any lead-in pictures. %g drops needless decimals, so a rate of
    // 20.0 reads as 20.
    std::snprintf(summary, sizeof summary, "%d Mbit %s cartridge; %d pictures of %dx%d, %g a second; %s%s",
                  result.build.rom_mbit, options.build.type.c_str(), result.series.pictures,
                  result.series.size.width, result.series.size.height, settings.pictures.rate,
                  result.sound_present ? "with sound" : "silent",
                  result.build.fits ? "" : " (the clip did not fit whole: it stops at the last frame that fits)");
    run.summary = summary;
    return run;
}

}  // namespace

void add_make_window_options(CLI::App& command, MakeOptions& options)
{
    command.add_flag("--window", options.window,
                     "open the make window (needs a display): a video dropped on it or opened becomes a "
                     "cartridge with the choices shown, which then plays in the window")
        ->disable_flag_override();
    // Zero is refused here, which leaves the field's default of 0 free to mean that no closing
    // time was given.
    command.add_option("--quit-after", options.quit_after,
                       "with --window and VIDEO: close the window SECONDS after the new cartridge starts playing")
        ->type_name("SECONDS")
        ->check(CLI::PositiveNumber);
    add_text_option(command, "--screenshot", options.screenshot,
                    "with --quit-after: save what the window shows as this PNG before it closes")
        ->type_name("FILE");
}

int open_make_window(const MakeOptions& options)
{
    MakeWindowStart start;
    if (!options.video.empty()) start.video = fs::absolute(options.video).string();
    start.choices.fill = options.pictures.fill;
    start.choices.type = options.build.type;
    start.choices.mbit = options.build.mbit;
    start.choices.rate = options.pictures.rate;
    start.describe = [](const std::string& path, VideoDescription& description) -> std::string {
        const MediaFunctions* media = media_functions(program);
        if (media == nullptr) return "cannot be read without the media module";
        return media->describe_video(path, description);
    };
    // The closure holds its own copy of the options, so a second make starts from the command
    // line's values and not from what the previous run changed.
    start.make = [options](const MakeWindowChoices& choices, MakeReporter& reporter) {
        return make_for_window(options, choices, reporter);
    };
    start.player.load = load_preview_cartridge;
    start.player.quit_after = options.quit_after;
    // Resolved now, because a make changes the current folder before the picture is saved.
    start.player.screenshot = options.screenshot.empty() ? "" : fs::absolute(options.screenshot).string();
    void* entry = program_module_symbol(program, "reelcart_player", make_window_entry);
    if (entry == nullptr) return 1;
    // Qt takes argc and argv by reference to storage that must outlive its application object, so
    // the name, the count and the null-ended array are locals that live until the window returns.
    std::string name = program;
    int qt_argc = 1;
    char* qt_argv[] = {name.data(), nullptr};
    // The symbol arrives as an untyped pointer, so the compiler cannot check it: MakeWindowEntry
    // has to match the function the module exports.
    return reinterpret_cast<MakeWindowEntry>(entry)(qt_argc, qt_argv, start);
}
