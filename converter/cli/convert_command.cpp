#include <cstdio>

#include "commands.h"

int run_convert_command(int, char**)
{
    std::fputs("trivox convert: not available yet\n", stderr);
    return 2;
}
