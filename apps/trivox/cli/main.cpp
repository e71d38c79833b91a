// trivox: with no arguments the converter dialog; "convert" for scripts.
#include "convert_command.h"
#include "program_command_line.h"
#include "program_module.h"

int main(int argc, char** argv)
{
    // argc counts the program's own name, so below 2 means no arguments; the dialog module gets
    // argc and argv unchanged.
    if (argc < 2) return run_program_module("trivox", "trivox_dialog", "trivox_dialog_main", argc, argv);
    ProgramCommandLine line("trivox",
                            "trivox turns a WAV file into the sound stream and PSG volume table of an MSX movie "
                            "cartridge.\nWithout arguments it opens its dialog.");
    // The command must be registered before run() parses the arguments.
    add_convert_command(line);
    return line.run(argc, argv);
}
