#pragma once
// reelcart make --window: the make window until it closes.
#include "make_window_start.h"

int run_make_window(int argc, char** argv, const MakeWindowStart& start);
