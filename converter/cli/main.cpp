// trivox: with no arguments the converter dialog; "convert" for scripts.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {
const char usage[] =
    "usage: trivox                   open the converter dialog\n"
    "       trivox convert PATH.wav  convert in the current folder\n"
    "Writes PATH_test.wav and PATH.bin beside the WAV file and psgtable.bin\n"
    "in the current folder. Run \"trivox convert --help\" for details.\n";
}

int main(int argc, char** argv)
{
    if (argc < 2) return run_converter_dialog(argc, argv);
    const char* command = argv[1];
    if (std::strcmp(command, "convert") == 0) return run_convert_command(argc - 2, argv + 2);
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    std::fprintf(stderr, "trivox: unknown command \"%s\"\n%s", command, usage);
    return 2;
}
