// reelcart preview: boots a cartridge on our MSX, runs it for a while and
// writes what it showed (a PNG every few ticks) and played (one WAV of the
// PSG volumes), then prints a summary. The output folder is touched only
// once the cartridge has been read and has booted.
#include "preview_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "cartridge_type.h"
#include "command_messages.h"
#include "file_failure_recorder.h"
#include "option_checks.h"
#include "preview_cartridge.h"
#include "preview_output_folder.h"
#include "preview_run.h"
#include "psg_wav.h"
#include "vdp.h"

namespace {

constexpr const char* program = "reelcart";

struct PreviewOptions {
    std::string rom_path;
    std::string type;  // empty: from the engine in the image
    std::string machine = "msx1";
    std::string hz = "60";
    bool vdp_wait = false;
    PreviewSettings settings;
};

MsxGeneration generation(const std::string& name)
{
    if (name == "msx2") return MsxGeneration::msx2;
    if (name == "msx2+") return MsxGeneration::msx2plus;
    if (name == "turbor") return MsxGeneration::turbor;
    return MsxGeneration::msx1;
}

std::optional<RomType> given_type(const std::string& name)
{
    if (name.empty()) return std::nullopt;
    return name == "8k" ? RomType::k8 : name == "8kkon" ? RomType::k8_kon : RomType::k16;
}

void print_summary(const PreviewOptions& options, const Machine& machine, const PreviewRun& run)
{
    const std::string& folder = options.settings.folder;
    const double seconds = static_cast<double>(machine.clock()) / static_cast<double>(msx_clock_hz);
    std::printf("cartridge type: %s%s\n", rom_type_name(machine.config().rom_type),
                options.type.empty() ? " (found from its engine)" : "");
    std::printf("ran %.2f s (%llu ticks at %d Hz)\n", seconds, static_cast<unsigned long long>(run.ticks),
                machine.config().hz);
    std::printf("pictures written: %d (frame-00000.png to frame-%05d.png in %s)\n", run.pictures,
                run.pictures > 0 ? run.pictures - 1 : 0, folder.c_str());
    std::printf("frames drawn: %llu (VRAM written in %llu ticks)\n",
                static_cast<unsigned long long>(run.frames_drawn),
                static_cast<unsigned long long>(run.ticks_with_vram_writes));
    std::printf("samples played (channel A volume writes): %llu, %.1f per second\n",
                static_cast<unsigned long long>(run.samples_played),
                static_cast<double>(run.samples_played) / seconds);
    std::printf("sound.wav: %zu samples at %d Hz\n", run.sound.size(), wav_sample_rate);
    const Vdp& vdp = machine.vdp();
    std::printf("too-fast VRAM accesses (< %u T-states apart): %llu\n", Vdp::min_access_gap,
                static_cast<unsigned long long>(vdp.too_fast_count()));
    for (std::size_t i = 0; i < vdp.too_fast_log().size() && i < 10; ++i) {
        const TooFastAccess& access = vdp.too_fast_log()[i];
        std::printf("  at T-state %llu, %u after the previous one, instruction at 0x%04X\n",
                    static_cast<unsigned long long>(access.clock), access.gap, access.pc);
    }
}

// A file the preview writes failed: which one and why.
int write_failure(const std::string& path, const std::string& message, const FileFailureRecorder& files)
{
    const FileProblem problem = file_problem(files.last_failure(), reelcart_file_messages, message, path);
    report_problem(program, problem.file, problem.what);
    return 1;
}

int preview(PreviewOptions& options)
{
    MachineConfig config;
    config.generation = generation(options.machine);
    config.hz = options.hz == "50" ? 50 : 60;
    config.vdp_wait = options.vdp_wait;
    if (const std::string problem = load_preview_cartridge(options.rom_path, given_type(options.type), config);
        !problem.empty()) {
        report_problem(program, options.rom_path, problem);
        return 1;
    }
    Machine machine(config);
    if (!machine.boot()) {
        report_problem(program, options.rom_path, "the BIOS found no cartridge header \"AB\" to start");
        return 1;
    }
    const std::string& folder = options.settings.folder;
    if (const std::string problem = prepare_preview_folder(folder); !problem.empty()) {
        report_problem(program, folder, problem);
        return 1;
    }

    FileFailureRecorder files(current_file_system());
    const ScopedFileSystem recording(files);
    TerminalProgressBar progress("running");
    const PreviewRun run = run_preview(machine, options.settings, progress);
    if (!run.failure.empty()) return write_failure(run.failed_file, run.failure, files);
    progress.finish(true);
    const std::string wav_path = (std::filesystem::path(folder) / "sound.wav").string();
    if (const std::string message = write_wav(run.sound, wav_sample_rate, wav_path); !message.empty())
        return write_failure(wav_path, message, files);
    print_summary(options, machine, run);
    return 0;
}

}  // namespace

void add_preview_command(ProgramCommandLine& line)
{
    auto options = std::make_shared<PreviewOptions>();
    CLI::App* command = line.add_command(
        "preview",
        "Run a cartridge on the built-in MSX and write what it shows (FOLDER/frame-NNNNN.png every few ticks) "
        "and plays (FOLDER/sound.wav).",
        [options] { return preview(*options); });
    line.required(command->add_option("ROM", options->rom_path, "the cartridge image, e.g. reelcart.rom"))->type_name("");
    line.required(add_text_option(*command, "--out", options->settings.folder,
                                  "the folder for the pictures and sound.wav; created when missing, and its "
                                  "frame-*.png of an earlier run are removed"))
        ->type_name("FOLDER");
    add_choice_option(*command, "--type", options->type, {"16k", "8k", "8kkon"},
                      "mapper; found from the engine in a reelcart cartridge, needed for other images");
    add_choice_option(*command, "--machine", options->machine, {"msx1", "msx2", "msx2+", "turbor"}, "MSX model");
    add_choice_option(*command, "--hz", options->hz, {"60", "50"}, "frame rate of the video signal");
    command->add_flag("--vdp-wait", options->vdp_wait, "every VDP port access costs one more wait state")
        ->disable_flag_override();
    add_whole_number_option(*command, "--seconds", options->settings.seconds, 1, 600, "seconds to run");
    add_whole_number_option(*command, "--every", options->settings.every, 1, 1000000,
                            "ticks (frames of the video signal) between pictures");
    command->footer(
        "Prints a summary on standard output and, on a terminal, its progress on\n"
        "standard error. Exit status: 0 done, 1 failed, 2 wrong command line.");
}
