#pragma once
// What "reelcart play" hands the player module: the cartridge it has read
// and checked, how to read another one dropped on the window (the command
// line's own check, so that both refuse the same files in the same words),
// and the window's choices.
#include <functional>
#include <optional>
#include <string>

#include "machine.h"

// Reads path into config (its type from its engine unless given); "" or
// what is wrong with the file.
using CartridgeLoader = std::function<std::string(const std::string& path, std::optional<RomType> given,
                                                  MachineConfig& config)>;

struct PlayerStart {
    std::string rom_path;
    MachineConfig config;            // the cartridge loaded, ready to boot
    std::optional<RomType> type;     // --type, for a dropped ROM as well
    CartridgeLoader load;
    bool tv_pixels = false;          // 8:7, as a television shows the TMS9918's pixel
    double quit_after = 0;           // seconds of play; 0: until closed
    std::string screenshot;          // a PNG of the window written when it quits; "": none
};

// int reelcart_player_main(int argc, char** argv, const PlayerStart& start)
using PlayerEntry = int (*)(int, char**, const PlayerStart&);
inline constexpr const char* player_entry = "reelcart_player_main";
