#pragma once
// reelcart play: the player window until it closes.
#include "player_start.h"

int run_player(int argc, char** argv, const PlayerStart& start);
