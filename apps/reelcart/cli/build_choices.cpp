/*
 * Declares the options that a build's settings come from and carries them into the form the build
 * reads. Numbers typed as text and the flags go straight into choices.form, while picks from a
 * fixed list wait as strings in BuildChoices until apply_build_choices turns them into enums and
 * numbers. That call therefore belongs after parsing and before the form is used. repeated_choices
 * runs the other way and words the settings again as options, so that a caller can print a command
 * line.
 */
#include "build_choices.h"

#include "option_checks.h"

// The flags are bound to fields of choices by reference and written during parsing, so choices has
// to stay in place until then. Its values on entry count as the defaults, so a caller changes them
// before this call.
void add_build_choices(CLI::App& command, BuildChoices& choices, const std::string& mbit_help)
{
    BuildFormValues& form = choices.form;
    add_decimal_option(command, "--error", form.image_error, 0, 9999, "image error, 0-9999");
    add_whole_number_option(command, "--ticks", form.frame_ticks, 1, 1800,
                            "ticks (1/60 s) between block selections");
    add_whole_number_option(command, "--repeat", form.repeat_ticks, 0, 255,
                            "ticks to wait before playing again, 0: play once");
    add_choice_option(command, "--type", choices.type, {"16k", "8k", "8kkon"},
                      "mapper: ASCII16, ASCII8, Konami with SCC");
    // Without a size of its own the choice says what happens instead.
    const std::string unless_given = choices.mbit.empty() ? " (default: " + mbit_help + ")" : "";
    add_choice_option(command, "--mbit", choices.mbit, {"1", "2", "4", "8", "16", "32"},
                      "ROM size in Mbit; 16 at most for the 8K types" + unless_given);
    add_choice_option(command, "--psg-buffer", choices.psg_buffer, {"1.0", "1.2", "1.5"}, "sound buffer factor");
    add_choice_option(command, "--draw-time", choices.draw_time, {"1.0", "1.03", "1.1"}, "drawing time correction");
    add_choice_option(command, "--blocks", choices.blocks, {"exact", "paced"},
                      "how each frame's blocks are chosen: exact (as the dialog chooses them) or paced (those "
                      "that bring the screen nearest the pictures at each moment, spread over the whole "
                      "cartridge, so that a hard cut is drawn when it happens and the clip is never cut short; "
                      "its engine is reelcart make's, for which trivox convert --quality --paced makes the "
                      "sound)");
    // With the override disabled CLI11 refuses a form such as --msx2=false, so the flag can switch
    // the field on but not off.
    command.add_flag("--msx2", form.msx2, "time and colour for MSX2")->disable_flag_override();
    command.add_flag("--colour-compat", form.colour_compat, "store the palette for MSX2 machines")
        ->disable_flag_override();
    command.add_flag("--fastest", form.fastest, "round only the running total of frame times")
        ->disable_flag_override();
}

void apply_build_choices(BuildChoices& choices)
{
    BuildFormValues& form = choices.form;
    // Whatever is neither "8k" nor "8kkon" ends as k16, the default "16k" included.
    form.type = choices.type == "8k" ? RomType::k8 : choices.type == "8kkon" ? RomType::k8_kon : RomType::k16;
    // An empty size keeps the form's own mbit; std::stoi would throw on the empty text.
    if (!choices.mbit.empty()) form.mbit = std::stoi(choices.mbit);
    form.psg_buffer = std::stod(choices.psg_buffer);
    form.draw_time = std::stod(choices.draw_time);
    form.choice = choices.blocks == "paced" ? BlockChoice::paced : BlockChoice::exact;
}

std::string repeated_choices(const BuildChoices& choices)
{
    // Freshly made, so these are the struct's own defaults and not those a command such as make
    // starts from; what make changes is therefore repeated.
    const BuildChoices defaults;
    const BuildFormValues& form = choices.form;
    std::string words;
    // Compares texts, not numbers: the same value spelled differently is repeated too.
    const auto text = [&](const char* option, const std::string& value, const std::string& default_value) {
        if (value != default_value) words += std::string(" ") + option + " " + value;
    };
    const auto flag = [&](const char* option, bool on) {
        if (on) words += std::string(" ") + option;
    };
    text("--error", form.image_error, defaults.form.image_error);
    text("--ticks", form.frame_ticks, defaults.form.frame_ticks);
    text("--repeat", form.repeat_ticks, defaults.form.repeat_ticks);
    text("--psg-buffer", choices.psg_buffer, defaults.psg_buffer);
    text("--draw-time", choices.draw_time, defaults.draw_time);
    flag("--msx2", form.msx2);
    flag("--colour-compat", form.colour_compat);
    flag("--fastest", form.fastest);
    return words;
}
