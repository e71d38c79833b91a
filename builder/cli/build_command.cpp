// "reelcart build": the create button of the dialog, driven by options. The
// text options reach the build as the dialog's edit texts, so they are parsed
// exactly as the edit boxes are.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "build_form.h"
#include "commands.h"
#include "run_build.h"

namespace {

const char help[] =
    "usage: reelcart build [options]\n"
    "Builds reelcart.rom in the current folder from the picture series, sound.bin,\n"
    "psgtable.bin and the optional reelcart_config.txt found there, like the\n"
    "dialog's create button. Prints the one closing message and exits 0 when an\n"
    "image was written (also after \" data over : \"), 1 when it was not.\n"
    "\n"
    "  --picture PATH     any .s02 picture of the series, e.g. pictures/clip0000.s02\n"
    "  --first N          first picture number (default 0)\n"
    "  --last N           last picture number (default 0)\n"
    "  --rate R           pictures per second of the series, 6-60 (default 30)\n"
    "  --error E          image error, 0-9999 (default 0.05)\n"
    "  --ticks N          ticks (1/60 s) between block selections, 1-1800 (default 6)\n"
    "  --repeat N         ticks to wait before playing again, 0 = once (default 240)\n"
    "  --type 16k|8k|8kkon  mapper: ASCII16, ASCII8, Konami with SCC (default 16k)\n"
    "  --mbit 1|2|4|8|16|32 ROM size (default 8; 16 at most for the 8K types)\n"
    "  --psg-buffer 1.0|1.2|1.5  sound buffer factor (default 1.0)\n"
    "  --draw-time 1.0|1.03|1.1  drawing time correction (default 1.0)\n"
    "  --msx2             time and colour for MSX2\n"
    "  --colour-compat    store the palette for MSX2 machines\n"
    "  --fastest          round only the running total of frame times\n"
    "  --help             this text\n"
    "Text values are read like the dialog's edit boxes: leading blanks, sign and\n"
    "digits; anything after the number is ignored and text without one reads 0.\n";

class PrintedMessage final : public MessageSink {
public:
    void show_message(std::string_view text, MessageIcon) override
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
};

int usage_error(const std::string& what)
{
    std::fprintf(stderr, "reelcart build: %s\nRun \"reelcart build --help\" for the options.\n", what.c_str());
    return 2;
}

bool choose_type(std::string_view value, RomType& type)
{
    if (value == "16k") type = RomType::k16;
    else if (value == "8k") type = RomType::k8;
    else if (value == "8kkon") type = RomType::k8_kon;
    else return false;
    return true;
}

bool choose_mbit(std::string_view value, int& mbit)
{
    for (int choice : {1, 2, 4, 8, 16, 32})
        if (value == std::to_string(choice)) {
            mbit = choice;
            return true;
        }
    return false;
}

bool choose_factor(std::string_view value, std::initializer_list<std::pair<const char*, double>> choices,
                   double& factor)
{
    for (const auto& [text, number] : choices)
        if (value == text) {
            factor = number;
            return true;
        }
    return false;
}

}  // namespace

int run_build_command(int argc, char** argv)
{
    BuildFormValues form;
    for (int i = 0; i < argc; ++i) {
        std::string option = argv[i];
        std::string value;
        bool has_value = false;
        if (const auto equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
            has_value = true;
        }
        if (option == "--help" || option == "-h") {
            std::fputs(help, stdout);
            return 0;
        }
        bool* flag = option == "--msx2"            ? &form.msx2
                     : option == "--colour-compat" ? &form.colour_compat
                     : option == "--fastest"       ? &form.fastest
                                                   : nullptr;
        if (flag != nullptr) {
            if (has_value) return usage_error(option + " takes no value");
            *flag = true;
            continue;
        }
        if (!has_value) {
            if (i + 1 >= argc) return usage_error(option.rfind("--", 0) == 0 ? option + " needs a value"
                                                                              : "unexpected argument \"" + option + "\"");
            value = argv[++i];
        }
        if (option == "--picture") form.picture_path = value;
        else if (option == "--first") form.first_number = value;
        else if (option == "--last") form.last_number = value;
        else if (option == "--rate") form.picture_rate = value;
        else if (option == "--error") form.image_error = value;
        else if (option == "--ticks") form.frame_ticks = value;
        else if (option == "--repeat") form.repeat_ticks = value;
        else if (option == "--type") {
            if (!choose_type(value, form.type)) return usage_error("--type is 16k, 8k or 8kkon");
        } else if (option == "--mbit") {
            if (!choose_mbit(value, form.mbit)) return usage_error("--mbit is 1, 2, 4, 8, 16 or 32");
        } else if (option == "--psg-buffer") {
            if (!choose_factor(value, {{"1.0", 1.0}, {"1.2", 1.2}, {"1.5", 1.5}}, form.psg_buffer))
                return usage_error("--psg-buffer is 1.0, 1.2 or 1.5");
        } else if (option == "--draw-time") {
            if (!choose_factor(value, {{"1.0", 1.0}, {"1.03", 1.03}, {"1.1", 1.1}}, form.draw_time))
                return usage_error("--draw-time is 1.0, 1.03 or 1.1");
        } else {
            return usage_error("unknown option \"" + option + "\"");
        }
    }
    PrintedMessage message;
    return run_build(form, message) ? 0 : 1;
}
