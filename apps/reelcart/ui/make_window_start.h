#pragma once
// What "reelcart make --window" hands the window module: how to describe a
// video and how to make a cartridge of it (the command line's own chain, run
// by the program), and the player's start for the cartridge made.
#include <functional>
#include <string>

#include "make_steps.h"
#include "player_start.h"
#include "video_description.h"

// The few choices the window offers; the rest are make's defaults.
struct MakeWindowChoices {
    std::string video;
    bool fill = false;        // fill the picture (cut the edges) instead of fitting it whole
    std::string type = "16k";
    std::string mbit;         // empty: the smallest that holds the clip
    std::string rate;         // pictures a second; empty: make's default
};

struct MakeWindowRun {
    std::string failed_file;  // empty on success
    std::string failure;
    bool cancelled = false;
    std::string rom_path;     // the cartridge made
    std::string work_folder;
    std::string summary;      // one line: size, type, pictures, sound
};

struct MakeWindowStart {
    std::string video;  // opened and made at once when given
    MakeWindowChoices choices;
    std::function<std::string(const std::string& path, VideoDescription& description)> describe;
    std::function<MakeWindowRun(const MakeWindowChoices& choices, MakeReporter& reporter)> make;
    PlayerStart player;  // its cartridge filled in once made
};

// int reelcart_make_window_main(int argc, char** argv, const MakeWindowStart& start)
using MakeWindowEntry = int (*)(int, char**, const MakeWindowStart&);
inline constexpr const char* make_window_entry = "reelcart_make_window_main";
