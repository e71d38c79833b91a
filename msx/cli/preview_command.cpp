#include <cstdio>

int run_preview_command(int, char**)
{
    std::fputs("reelcart preview: not available yet\n", stderr);
    return 2;
}
