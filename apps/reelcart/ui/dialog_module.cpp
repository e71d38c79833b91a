// The module reelcart_dialog: the builder dialog and Qt, opened by reelcart
// when it starts without arguments.
#include "builder_dialog_main.h"

extern "C" int reelcart_dialog_main(int argc, char** argv) { return run_builder_dialog(argc, argv); }
