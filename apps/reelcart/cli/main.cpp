// reelcart: with no arguments the builder dialog; "build", "make" and
// "import" for scripts and for cartridges straight from video files,
// "preview" and "play" for watching a cartridge without an MSX.
#include "build_command.h"
#include "import_command.h"
#include "make_command.h"
#include "play_command.h"
#include "preview_command.h"
#include "program_command_line.h"
#include "program_module.h"

int main(int argc, char** argv)
{
    if (argc < 2) return run_program_module("reelcart", "reelcart_dialog", "reelcart_dialog_main", argc, argv);
    ProgramCommandLine line("reelcart",
                            "reelcart builds MSX movie cartridges (MegaROM images) from any video file or from "
                            "SCREEN 2\npictures and a sound stream, and runs them on a built-in MSX. Without arguments it opens its dialog.");
    add_build_command(line);
    add_make_command(line);
    add_import_command(line);
    add_preview_command(line);
    add_play_command(line);
    return line.run(argc, argv);
}
