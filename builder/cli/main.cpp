// reelcart: with no arguments the builder dialog; "build" and "preview" for
// scripts and for watching a cartridge without an MSX.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {
const char usage[] =
    "usage: reelcart                 open the builder dialog\n"
    "       reelcart build [options] build reelcart.rom in the current folder\n"
    "       reelcart preview ROM ... run a cartridge on the built-in MSX\n"
    "Run \"reelcart build --help\" or \"reelcart preview --help\" for their options.\n";
}

int main(int argc, char** argv)
{
    if (argc < 2) return run_builder_dialog(argc, argv);
    const char* command = argv[1];
    if (std::strcmp(command, "build") == 0) return run_build_command(argc - 2, argv + 2);
    if (std::strcmp(command, "preview") == 0) return run_preview_command(argc - 2, argv + 2);
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    std::fprintf(stderr, "reelcart: unknown command \"%s\"\n%s", command, usage);
    return 2;
}
