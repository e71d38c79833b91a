// reelcart preview: boots a cartridge on our MSX, runs it for a while and
// writes what it showed (a PNG every few ticks) and played (one WAV of the
// PSG volumes), then prints a summary. The output folder is touched only
// once the cartridge has been read and has booted.
#include "preview_command.h"

#include <cstdio>
#include <memory>

#include "command_messages.h"
#include "option_checks.h"
#include "preview_cartridge.h"
#include "preview_output_folder.h"
#include "preview_run.h"
#include "preview_summary.h"

namespace {

constexpr const char* program = "reelcart";

// The command line writes the folder, the scale and the picture interval straight into settings;
// preview turns the other fields into the machine's configuration and the rest of the settings.
struct PreviewOptions {
    std::string rom_path;
    std::string type;  // empty: from the engine in the image
    std::string machine = "msx1";
    std::string hz = "60";
    bool vdp_wait = false;
    bool no_video = false;
    int seconds = 10;
    PreviewSettings settings;
};

// Names not tested here become msx1, so a model added only to the choices of --machine would run
// as an MSX1.
MsxGeneration generation(const std::string& name)
{
    if (name == "msx2") return MsxGeneration::msx2;
    if (name == "msx2+") return MsxGeneration::msx2plus;
    if (name == "turbor") return MsxGeneration::turbor;
    return MsxGeneration::msx1;
}

// The result is the exit status of the command. options is not const because the run's length and
// the video's name are put into its settings just before the run.
int preview(PreviewOptions& options)
{
    MachineConfig config;
    config.generation = generation(options.machine);
    config.hz = options.hz == "50" ? 50 : 60;
    config.vdp_wait = options.vdp_wait;
    if (const std::string problem = load_preview_cartridge(options.rom_path, given_rom_type(options.type), config);
        !problem.empty()) {
        report_problem(program, options.rom_path, problem);
        return 1;
    }
    Machine machine(config);
    if (!machine.boot()) {
        report_problem(program, options.rom_path, no_cartridge_header);
        return 1;
    }
    options.settings.seconds = options.seconds;
    // A video_name left empty is what tells run_preview to make no video.
    if (!options.no_video) options.settings.video_name = preview_video_name(options.rom_path);
    const PreviewRun run = run_preview(machine, options.settings);
    // This command sets no stop_requested, so a run without a failure is a complete one and
    // run.stopped needs no check.
    if (!run.failure.empty()) {
        report_problem(program, run.failed_file, run.failure);
        return 1;
    }
    print_preview_summary(machine, run, options.settings.folder, !options.type.empty());
    return 0;
}

}  // namespace

void add_preview_command(ProgramCommandLine& line)
{
    // The options are bound to these fields now but filled in when the command line is parsed,
    // after this function has returned. The callback's copy of the shared pointer keeps the fields
    // alive for that.
    auto options = std::make_shared<PreviewOptions>();
    CLI::App* command = line.add_command(
        "preview",
        "Run a cartridge on the built-in MSX and write what it shows (FOLDER/frame-NNNNN.png every few ticks, "
        "FOLDER/contact.png a picture a second) and plays (FOLDER/sound.wav), and both as a video (FOLDER/NAME.mp4 "
        "for NAME.rom: every tick with its sound, H.264 and AAC).",
        [options] { return preview(*options); });
    line.required(command->add_option("ROM", options->rom_path, "the cartridge image, e.g. reelcart.rom"))->type_name("");
    line.required(add_text_option(*command, "--out", options->settings.folder,
                                  "the folder for the pictures and sound.wav; created when missing, and its "
                                  "frame-*.png of an earlier run are removed"))
        ->type_name("FOLDER");
    // given_rom_type has to know each name in this list: one added only here would be taken for
    // 16k.
    add_choice_option(*command, "--type", options->type, {"16k", "8k", "8kkon"},
                      "mapper; found from the engine in a reelcart cartridge, needed for other images");
    add_choice_option(*command, "--machine", options->machine, {"msx1", "msx2", "msx2+", "turbor"}, "MSX model");
    add_choice_option(*command, "--hz", options->hz, {"60", "50"}, "frame rate of the video signal");
    // With the override disabled, CLI11 refuses a value on the flag, as in --vdp-wait=false.
    command->add_flag("--vdp-wait", options->vdp_wait, "every VDP port access costs one more wait state")
        ->disable_flag_override();
    command->add_flag("--no-video", options->no_video, "skip the video (FFmpeg is not loaded then)")
        ->disable_flag_override();
    add_whole_number_option(*command, "--scale", options->settings.video_scale, 1, 8,
                            "the video's pixels per MSX pixel, across and down; an even number keeps every "
                            "colour whole");
    // The longest run, 600 seconds, is 36000 ticks at 60 Hz and 30000 at 50 Hz.
    add_whole_number_option(*command, "--seconds", options->seconds, 1, 600, "seconds to run");
    // The lower bound matters: run_preview takes the tick modulo this number, so 0 would divide by
    // zero. A number above the run's ticks gives no frame pictures: the default 10 seconds at 60
    // Hz are 600 ticks, so 601 writes none.
    add_whole_number_option(*command, "--every", options->settings.every, 1, 1000000,
                            "ticks (frames of the video signal) between pictures");
    command->footer(
        "Prints a summary on standard output and, on a terminal, its progress on\n"
        "standard error. Exit status: 0 done, 1 failed, 2 wrong command line.");
}
