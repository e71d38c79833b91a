// The module reelcart_player: the player window and the make window, Qt
// and Qt Multimedia, opened by "reelcart play" and "reelcart make --window".
#include "make_window_main.h"
#include "player_main.h"

extern "C" int reelcart_player_main(int argc, char** argv, const PlayerStart& start)
{
    return run_player(argc, argv, start);
}

extern "C" int reelcart_make_window_main(int argc, char** argv, const MakeWindowStart& start)
{
    return run_make_window(argc, argv, start);
}
