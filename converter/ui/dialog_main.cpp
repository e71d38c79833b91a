#include <cstdio>

int run_converter_dialog(int, char**)
{
    std::fputs("trivox: the dialog is not available yet; see \"trivox --help\"\n", stderr);
    return 2;
}
