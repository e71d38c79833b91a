// reelcart play: reads and checks the cartridge here, as the preview does,
// so that a file that is no cartridge is refused on the command line before
// any window opens; then the player module shows it.
#include "play_command.h"

#include <memory>
#include <optional>
#include <string>

#include "command_messages.h"
#include "option_checks.h"
#include "player_start.h"
#include "preview_cartridge.h"
#include "program_module.h"

namespace {

constexpr const char* program = "reelcart";

struct PlayOptions {
    std::string rom_path;
    std::string type;  // empty: from the engine in the image
    std::string hz = "60";
    bool tv = false;
    double quit_after = 0;
    std::string screenshot;
};

int play(const PlayOptions& options)
{
    PlayerStart start;
    start.rom_path = options.rom_path;
    start.type = given_rom_type(options.type);
    start.config.hz = options.hz == "50" ? 50 : 60;
    start.load = load_preview_cartridge;
    start.tv_pixels = options.tv;
    start.quit_after = options.quit_after;
    start.screenshot = options.screenshot;
    if (const std::string problem = load_preview_cartridge(options.rom_path, start.type, start.config);
        !problem.empty()) {
        report_problem(program, options.rom_path, problem);
        return 1;
    }
    {
        // A header the BIOS cannot start is refused here too, not shown
        // as a window of nothing.
        Machine machine(start.config);
        if (!machine.boot()) {
            report_problem(program, options.rom_path, no_cartridge_header);
            return 1;
        }
    }
    void* entry = program_module_symbol(program, "reelcart_player", player_entry);
    if (entry == nullptr) return 1;
    // Qt is given only the program's name: every option is ours.
    std::string name = program;
    int qt_argc = 1;
    char* qt_argv[] = {name.data(), nullptr};
    return reinterpret_cast<PlayerEntry>(entry)(qt_argc, qt_argv, start);
}

}  // namespace

void add_play_command(ProgramCommandLine& line)
{
    auto options = std::make_shared<PlayOptions>();
    CLI::App* command = line.add_command(
        "play",
        "Play a cartridge on the built-in MSX in a window, in real time with its sound. Keys: space pauses, R "
        "restarts, F toggles full screen, Esc quits; a ROM dropped on the window plays in its place.",
        [options] { return play(*options); });
    line.required(command->add_option("ROM", options->rom_path, "the cartridge image, e.g. reelcart.rom"))->type_name("");
    add_choice_option(*command, "--type", options->type, {"16k", "8k", "8kkon"},
                      "mapper; found from the engine in a reelcart cartridge, needed for other images");
    add_choice_option(*command, "--hz", options->hz, {"60", "50"}, "frame rate of the video signal");
    command->add_flag("--tv", options->tv, "pixels 8:7, as the TMS9918 shows them on a television (default: square)")
        ->disable_flag_override();
    command->add_option("--quit-after", options->quit_after,
                        "close the window after SECONDS of play, saying how many ticks it played by which clock")
        ->type_name("SECONDS")
        ->check(CLI::PositiveNumber);
    add_text_option(*command, "--screenshot", options->screenshot,
                    "with --quit-after: save what the window shows as this PNG before it closes")
        ->type_name("FILE");
    command->footer(
        "Plays silent, saying so once, when there is no sound device. Needs a display;\n"
        "\"reelcart preview\" writes the same as a video file without one.\n"
        "Exit status: 0 closed, 1 failed, 2 wrong command line.");
}
