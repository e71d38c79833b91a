// The module trivox_dialog: the converter dialog and Qt, opened by trivox
// when it starts without arguments.
#include "converter_dialog_main.h"

extern "C" int trivox_dialog_main(int argc, char** argv) { return run_converter_dialog(argc, argv); }
