// The module reelcart_player: the player window, Qt and Qt Multimedia,
// opened by "reelcart play".
#include "player_main.h"

extern "C" int reelcart_player_main(int argc, char** argv, const PlayerStart& start)
{
    return run_player(argc, argv, start);
}
