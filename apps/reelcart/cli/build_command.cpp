// reelcart build: the create button of the dialog, driven by options. The
// options are checked strictly here; their texts then reach the build as the
// dialog's edit texts, so the build reads them exactly as the edit boxes.
#include "build_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "build_choices.h"
#include "build_form.h"
#include "build_parameters.h"
#include "build_messages.h"
#include "command_messages.h"
#include "file_failure_recorder.h"
#include "option_checks.h"
#include "run_build.h"

namespace {

constexpr const char* program = "reelcart";

// form is a reference into choices of the same object. A copied struct would keep pointing at the
// form of the one it was copied from, so the object is shared by pointer and passed by reference.
struct BuildOptions {
    BuildChoices choices;
    BuildFormValues& form = choices.form;
};

int wrong_command_line(const std::string& what)
{
    report_problem(program, "", what);
    std::fputs("Run \"reelcart build --help\" for the options.\n", stderr);
    return 2;
}

// Compares the playing time of sound.bin with that of the clip and prints a note when they lie far
// apart. It has no say in the build: with a file whose size cannot be read, or a rate of zero or
// less, it returns silently.
void note_sound_length(const BuildFormValues& form)
{
    long long first = 0;
    long long last = 0;
    double rate = 0.0;
    read_whole_number(form.first_number, first);
    read_whole_number(form.last_number, last);
    read_decimal_number(form.picture_rate, rate);
    std::error_code error;
    const std::uintmax_t sound_bytes = std::filesystem::file_size("sound.bin", error);
    if (error || rate <= 0.0) return;
    // Both ends belong to the series: pictures 0 to 119 are 120 pictures, at 12 a second 10 s.
    const double clip_seconds = static_cast<double>(last - first + 1) / rate;
    if (const std::string note = sound_length_note(sound_bytes, clip_seconds); !note.empty())
        report_note(program, "sound.bin", note);
}

// Checks what the options cannot check one by one, fills in the form, builds, and turns the
// outcome into messages and the exit status.
int build(BuildOptions& options)
{
    BuildFormValues& form = options.form;
    // checked is scratch space; what counts here is whether the returned message is empty.
    if (BuildParameters checked; !read_picture_path(form, checked).empty())
        return wrong_command_line("--picture must name a .s02 picture, not \"" + form.picture_path + "\"");
    long long first = 0;
    long long last = 0;
    read_whole_number(form.first_number, first);
    read_whole_number(form.last_number, last);
    // Equal numbers pass and make a clip of one picture.
    if (first > last)
        return wrong_command_line("--first " + form.first_number + " comes after --last " + form.last_number);
    // Has to come before build_from_form: until now type, size, factors and block choice are just
    // strings beside the form.
    apply_build_choices(options.choices);
    note_sound_length(form);

    // The recorder stands in for the current file system while the build runs, so that a failure
    // can be reported with the file it concerns. recording is declared after files and so ends
    // before it.
    FileFailureRecorder files(current_file_system());
    const ScopedFileSystem recording(files);
    const BuildOutcome outcome = build_from_form(form);
    if (!outcome.written()) {
        const FileProblem problem = build_failure(outcome.fault, files.last_failure(), form.picture_path);
        report_problem(program, problem.file, problem.what);
        return 1;
    }
    // A clip cut short still counts as written: it gets this note, then the summary and status 0.
    if (!outcome.fits)
        report_note(program, "reelcart.rom",
                    "the cartridge is full: the clip stops at the last frame that fits (data over)");
    std::printf("reelcart.rom: %s\n", closing_message(outcome).c_str());
    return 0;
}

}  // namespace

void add_build_command(ProgramCommandLine& line)
{
    // The callback holds a share of the options, which keeps the fields the parser writes to alive
    // after this function returns.
    auto options = std::make_shared<BuildOptions>();
    CLI::App* command = line.add_command(
        "build",
        "Build reelcart.rom in the current folder from the picture series, sound.bin, psgtable.bin and the "
        "optional reelcart_config.txt found there, like the dialog's create button.",
        [options] { return build(*options); });
    BuildFormValues& form = options->form;
    line.required(add_text_option(*command, "--picture", form.picture_path,
                    "any .s02 picture of the series, e.g. pictures/clip0000.s02"))
        ->type_name("PATH");
    add_whole_number_option(*command, "--first", form.first_number, 0, 9999, "first picture number");
    add_whole_number_option(*command, "--last", form.last_number, 0, 9999, "last picture number");
    add_decimal_option(*command, "--rate", form.picture_rate, 6, 60, "pictures per second of the series, 6-60");
    add_build_choices(*command, options->choices);
    command->footer(
        "Prints the build's summary on standard output (also after \"data over\", when the\n"
        "cartridge filled up before the clip ended) and notes on standard error.\n"
        "Exit status: 0 reelcart.rom written, 1 failed, 2 wrong command line.");
}
