// reelcart make: the whole chain on one video file, with a bar per stage on
// a terminal, and the cartridge's preview at the end.
#include "make_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "build_choices.h"
#include "command_messages.h"
#include "interrupt_signal.h"
#include "make_palette.h"
#include "make_steps.h"
#include "make_window_command.h"
#include "option_checks.h"
#include "picture_options.h"
#include "preview_cartridge.h"
#include "shell_word.h"
#include "terminal_progress.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* program = "reelcart";


// Shows make's stages on the terminal, one bar at a time, and passes notes on as they come.
class TerminalReporter final : public MakeReporter {
public:
    ProgressSink& stage(const std::string& name) override
    {
        // The assignment destroys the bar of the stage before, so the reference a caller got from
        // an earlier stage() is dead from here on.
        bar_ = std::make_unique<TerminalProgressSink>(name);
        return *bar_;
    }
    void note(const std::string& subject, const std::string& text) override { report_note(program, subject, text); }

private:
    std::unique_ptr<TerminalProgressSink> bar_;
};

std::string folder_text(const std::string& folder) { return folder + "/"; }

// What the work folder's configuration file holds for this cartridge, if anything.
std::string palette_file_text(const MakeSettings& settings, const MakeResult& result)
{
    // The chosen and kept cases return their own text. A palette from the table leaves the switch
    // and names the file for an MSX2 build, while an MSX1 build gets an empty string and the
    // summary does not mention the file.
    switch (result.palette) {
    case PaletteOrigin::chosen:
        return std::string(", ") + configuration_file_name + " (the MSX2 palette chosen for the clip)";
    case PaletteOrigin::kept:
        return std::string(", ") + configuration_file_name +
               (settings.build.msx2 ? " (its MSX2 palette kept as it was and used; --new-palette chooses anew)"
                                    : " (its MSX1 palette kept as it was and used)");
    case PaletteOrigin::table: break;
    }
    return settings.build.msx2 ? std::string(", ") + configuration_file_name + " (the MSX2 palette used)" : "";
}

std::string stored_palette_text(const MakeSettings& settings)
{
    if (!settings.build.colour_compat) return "the palette is not stored: an MSX2 or later shows its own colours";
    return std::string("the cartridge stores its palette (") + (settings.build.msx2 ? "MSX2" : "MSX1") +
           " colours), which every MSX2 and later shows";
}

// Prints what was made and where, ending with a command that builds the same cartridge again from
// the work folder. Sizes and counts come from result, since the run may have settled them itself.
// An empty preview folder or video path leaves its line out.
void print_summary(const MakeOptions& options, const MakeSettings& settings, const MakeResult& result,
                   const std::string& preview_folder, const std::string& preview_video)
{
    const SeriesResult& series = result.series;
    const int last = series.pictures - 1;
    std::printf("%s: %s\n", settings.output_path.c_str(), closing_message(result.build).c_str());
    std::printf("  %d Mbit %s cartridge; %d pictures of %dx%d, %g a second; %s\n", result.build.rom_mbit,
                options.build.type.c_str(), series.pictures, series.size.width, series.size.height,
                settings.pictures.rate, result.sound_present ? "with sound" : "silent");
    // lead_in counts the extra copies in front of the clip's own first picture: with 6 of them at
    // 12 a second the first 7 pictures are the same, and the clip is held for 6 / 12 = 0.5 s.
    if (series.lead_in > 0)
        std::printf("  the first %d pictures are the clip's first, held %.1f s in silence while the engine draws it\n",
                    series.lead_in + 1, series.lead_in / settings.pictures.rate);
    std::printf("  %s\n", stored_palette_text(settings).c_str());
    std::printf("  work folder %s: %s0000-%04d (.s02, .bmp), sound.wav, sound.bin, psgtable.bin, sound_test.wav%s\n",
                folder_text(settings.work_folder).c_str(), settings.base_name.c_str(), last,
                palette_file_text(settings, result).c_str());
    if (!preview_folder.empty())
        std::printf("  preview %s: frame-*.png, contact.png, sound.wav\n", folder_text(preview_folder).c_str());
    if (!preview_video.empty()) std::printf("  watch it: %s\n", preview_video.c_str());
    // Type, size and block choice are written out here because repeated_choices leaves them to its
    // caller. The size is that of the finished cartridge, not the option, which is empty when make
    // picked the size. Since the line changes into the work folder first, the picture is named
    // without a folder.
    std::printf("  rebuild: cd %s && reelcart build --picture %s --last %d --rate %g --type %s --mbit %d "
                "--blocks %s%s\n",
                shell_word(settings.work_folder).c_str(), shell_word(settings.base_name + "0000.s02").c_str(), last,
                settings.pictures.rate,
                options.build.type.c_str(), result.build.rom_mbit, options.build.blocks.c_str(),
                repeated_choices(options.build).c_str());
}

}  // namespace

// The choices make starts from, which differ from those of reelcart build. The emptied size means
// "not given" throughout: add_build_choices then adds the default to the help, apply_build_choices
// leaves the form's size alone, and make_settings clears mbit_given. The other changes show up in
// the rebuild command, which is worded against the plain defaults.
BuildChoices without_size()
{
    BuildChoices choices;
    choices.mbit.clear();
    choices.blocks = "paced";
    choices.form.frame_ticks = std::to_string(make_frame_ticks);
    choices.form.colour_compat = true;
    return choices;
}

// Turns the parsed options into the settings of one run and returns an empty string, or the
// problem found in the picture options. It also changes options.build, which print_summary reads
// later, so the summary matches what was built.
std::string make_settings(MakeOptions& options, MakeSettings& settings)
{
    settings.video_path = options.video;
    settings.base_name = fs::path(options.video).stem().string();
    // A path without a file name, such as one ending in a slash, has no stem, and the names below
    // need one.
    if (settings.base_name.empty()) settings.base_name = "clip";
    settings.output_path = options.output.empty() ? settings.base_name + ".rom" : options.output;
    // Built from the bare name, so the folder lies in the current folder even when --output points
    // elsewhere.
    settings.work_folder = settings.base_name + ".reelcart";
    // Has to happen before the form is copied into settings.build; the copy would otherwise keep
    // the default of storing the palette.
    if (options.no_colour_compat) options.build.form.colour_compat = false;
    apply_build_choices(options.build);
    settings.build = options.build.form;
    settings.mbit_given = !options.build.mbit.empty();
    settings.exact_sound = options.exact;
    settings.lead_in = !options.no_lead_in;
    // A palette is chosen for the clip when the target is MSX2 and the picture options name none.
    settings.choose_palette = settings.build.msx2 && options.pictures.palette.empty();
    settings.new_palette = options.new_palette;
    // The size is found with exact builds; the cartridge then gets the choice asked for.
    settings.paced_blocks = settings.build.choice == BlockChoice::paced;
    // Must follow the line that reads the choice, or paced_blocks would be false whatever was
    // asked. The change touches the copy in settings; options.build keeps the choice for the
    // summary.
    settings.build.choice = BlockChoice::exact;
    // 6 stays just when the ticks text cannot be read as a number.
    int ticks = 6;
    if (long long parsed = 0; read_whole_number(settings.build.frame_ticks, parsed)) ticks = static_cast<int>(parsed);
    return read_picture_options(options.pictures, ticks, settings.build.msx2, settings.pictures);
}

namespace {

// The command itself: window or command line, then settings, cartridge, preview and summary. Each
// stage that fails or is cancelled ends the run, so the summary is printed only after all of them
// succeeded.
int make(MakeOptions& options)
{
    if (options.window) return open_make_window(options);
    // Checked by hand and after the window case, because the window can open without a video; the
    // parser therefore does not require it.
    if (options.video.empty()) {
        report_problem(program, "", "VIDEO is required");
        return 2;
    }
    MakeSettings settings;
    if (std::string problem = make_settings(options, settings); !problem.empty()) {
        report_problem(program, "", problem);
        return 2;
    }

    const MediaFunctions* media = media_functions(program);
    if (media == nullptr) return 1;
    // Created before the long work begins and kept to the end, so that one catcher covers both the
    // cartridge and the preview.
    InterruptCatcher interrupt;
    TerminalReporter reporter;
    const MakeResult result = make_cartridge(settings, *media, reporter);
    // Cancellation is looked at before failure, so that Ctrl-C is not reported as an error of some
    // file.
    if (result.cancelled) {
        report_problem(program, options.video, "cancelled; nothing half-written was left behind");
        return interrupt.exit_code_or_die(1);
    }
    if (!result.failure.empty()) {
        report_problem(program, result.failed_file, result.failure);
        return 1;
    }
    // A clip cut short is still a cartridge: it gets a note, and the run goes on to the preview.
    if (!result.build.fits)
        report_note(program, settings.output_path,
                    "the clip did not fit whole in " + std::to_string(result.build.rom_mbit) +
                        " Mbit: it stops at the last frame that fits (data over)");

    // Both stay empty with --no-preview, which is how print_summary knows to leave out their
    // lines.
    std::string preview_folder;
    std::string preview_video;
    if (!options.no_preview) {
        preview_folder = settings.work_folder + "/preview";
        // One second more than the pictures last: 120 pictures at 12 a second give 11 s.
        const double seconds = result.series.pictures / settings.pictures.rate + 1.0;
        const MsxGeneration machine = settings.build.msx2 ? MsxGeneration::msx2 : MsxGeneration::msx1;
        const PreviewOutcome preview =
            preview_cartridge(settings.output_path, preview_folder, seconds, machine, interrupt);
        if (preview.cancelled) {
            report_problem(program, settings.output_path, "preview cancelled; the cartridge is whole");
            return interrupt.exit_code_or_die(1);
        }
        // The cartridge is already written at this point, but the command still ends with 1 and
        // without the summary.
        if (!preview.failure.empty()) {
            report_problem(program, preview.failed_file, preview.failure);
            return 1;
        }
        preview_video = preview.video_path;
    }
    print_summary(options, settings, result, preview_folder, preview_video);
    return 0;
}

}  // namespace

void add_make_command(ProgramCommandLine& line)
{
    auto options = std::make_shared<MakeOptions>();
    // Has to be set before the options are declared: add_build_choices looks at the empty size to
    // decide whether the help for --mbit names a default.
    options->build = without_size();
    CLI::App* command = line.add_command(
        "make",
        "Make a cartridge from any video file FFmpeg reads: NAME.rom in the current folder, NAME being the "
        "video's file name without its extension, and the work folder NAME.reelcart/ with the picture series, "
        "sound.wav, sound.bin and psgtable.bin, from which `reelcart build` or the dialog can rebuild it.",
        [options] { return make(*options); });
    command->add_option("VIDEO", options->video, "the video file (with --window: the one the window opens with)");
    add_text_option(*command, "-o,--output", options->output, "the cartridge file (default NAME.rom)")
        ->type_name("FILE");
    add_picture_options(*command, options->pictures);
    // Also has to precede the flags below that name --colour-compat or --msx2, since CLI11 looks
    // such names up at once and throws when the option does not exist yet.
    add_build_choices(*command, options->build, "the smallest that holds the whole clip");
    command->add_flag("--exact", options->exact, "convert the sound with the exact search (as trivox convert) "
                                                 "instead of the quality one (as trivox convert --quality)")
        ->disable_flag_override();
    command->add_flag("--no-lead-in", options->no_lead_in,
                      "start the clip at once, on a screen the engine is still drawing; by default the first "
                      "picture is held in silence until it is drawn whole (about a quarter of a second)")
        ->disable_flag_override();
    // A flag of its own is needed because make starts with the palette stored and --colour-compat
    // can only switch that on. Giving both is refused as contradictory.
    command->add_flag("--no-colour-compat", options->no_colour_compat,
                      "do not store the palette in the cartridge (by default it does, as --colour-compat: "
                      "then an MSX2 or later shows the colours the pictures were made for, not its own)")
        ->disable_flag_override()
        ->excludes("--colour-compat");
    // needs makes the parser refuse this flag without --msx2, as a palette is chosen for MSX2
    // builds alone.
    command->add_flag("--new-palette", options->new_palette,
                      "with --msx2: choose the palette anew even when the work folder's reelcart_config.txt "
                      "holds one (which is otherwise kept and used; the earlier file is kept as "
                      "reelcart_config.txt.old)")
        ->disable_flag_override()
        ->needs("--msx2");
    command->add_flag("--no-preview", options->no_preview,
                      "skip the preview on the built-in MSX (an MSX2 with --msx2, else an MSX1)")
        ->disable_flag_override();
    add_make_window_options(*command, *options);
    command->footer(
        "A bar per stage shows on a terminal; Ctrl-C cancels and leaves no half-written file.\n"
        "Exit status: 0 cartridge written (also when the clip did not fit whole), 1 failed,\n"
        "2 wrong command line.");
}
