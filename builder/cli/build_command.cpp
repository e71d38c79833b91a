// reelcart build: the create button of the dialog, driven by options. The
// options are checked strictly here; their texts then reach the build as the
// dialog's edit texts, so the build reads them exactly as the edit boxes.
#include "build_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "build_form.h"
#include "build_parameters.h"
#include "build_messages.h"
#include "command_messages.h"
#include "file_failure_recorder.h"
#include "option_checks.h"
#include "run_build.h"

namespace {

constexpr const char* program = "reelcart";

struct BuildOptions {
    BuildFormValues form;
    std::string type = "16k";
    std::string mbit = "8";
    std::string psg_buffer = "1.0";
    std::string draw_time = "1.0";
};

class KeptMessage final : public MessageSink {
public:
    void show_message(std::string_view text, MessageIcon) override { text_ = text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

RomType rom_type(const std::string& type)
{
    return type == "8k" ? RomType::k8 : type == "8kkon" ? RomType::k8_kon : RomType::k16;
}

int wrong_command_line(const std::string& what)
{
    report_problem(program, "", what);
    std::fputs("Run \"reelcart build --help\" for the options.\n", stderr);
    return 2;
}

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
    const double clip_seconds = static_cast<double>(last - first + 1) / rate;
    if (const std::string note = sound_length_note(sound_bytes, clip_seconds); !note.empty())
        report_note(program, "sound.bin", note);
}

int build(BuildOptions& options)
{
    BuildFormValues& form = options.form;
    if (BuildParameters checked; !read_picture_path(form, checked).empty())
        return wrong_command_line("--picture must name a .s02 picture, not \"" + form.picture_path + "\"");
    long long first = 0;
    long long last = 0;
    read_whole_number(form.first_number, first);
    read_whole_number(form.last_number, last);
    if (first > last)
        return wrong_command_line("--first " + form.first_number + " comes after --last " + form.last_number);
    form.type = rom_type(options.type);
    form.mbit = std::stoi(options.mbit);
    form.psg_buffer = std::stod(options.psg_buffer);
    form.draw_time = std::stod(options.draw_time);
    note_sound_length(form);

    FileFailureRecorder files(current_file_system());
    const ScopedFileSystem recording(files);
    KeptMessage message;
    if (!run_build(form, message)) {
        const FileProblem problem = build_failure(message.text(), files.last_failure(), form.picture_path);
        report_problem(program, problem.file, problem.what);
        return 1;
    }
    if (message.text().find("data over") != std::string::npos)
        report_note(program, "reelcart.rom",
                    "the cartridge is full: the clip stops at the last frame that fits (data over)");
    std::printf("reelcart.rom: %s\n", message.text().c_str());
    return 0;
}

}  // namespace

void add_build_command(ProgramCommandLine& line)
{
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
    add_decimal_option(*command, "--error", form.image_error, 0, 9999, "image error, 0-9999");
    add_whole_number_option(*command, "--ticks", form.frame_ticks, 1, 1800,
                            "ticks (1/60 s) between block selections");
    add_whole_number_option(*command, "--repeat", form.repeat_ticks, 0, 255,
                            "ticks to wait before playing again, 0: play once");
    add_choice_option(*command, "--type", options->type, {"16k", "8k", "8kkon"},
                      "mapper: ASCII16, ASCII8, Konami with SCC");
    add_choice_option(*command, "--mbit", options->mbit, {"1", "2", "4", "8", "16", "32"},
                      "ROM size in Mbit; 16 at most for the 8K types");
    add_choice_option(*command, "--psg-buffer", options->psg_buffer, {"1.0", "1.2", "1.5"},
                      "sound buffer factor");
    add_choice_option(*command, "--draw-time", options->draw_time, {"1.0", "1.03", "1.1"},
                      "drawing time correction");
    command->add_flag("--msx2", form.msx2, "time and colour for MSX2")->disable_flag_override();
    command->add_flag("--colour-compat", form.colour_compat, "store the palette for MSX2 machines")
        ->disable_flag_override();
    command->add_flag("--fastest", form.fastest, "round only the running total of frame times")
        ->disable_flag_override();
    command->footer(
        "Prints the build's summary on standard output (also after \"data over\", when the\n"
        "cartridge filled up before the clip ended) and notes on standard error.\n"
        "Exit status: 0 reelcart.rom written, 1 failed, 2 wrong command line.");
}
