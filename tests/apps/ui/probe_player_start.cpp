/*
 * Builds a start whose machine already holds the probe cartridge, with a loader that either
 * returns a refusal text or puts in a fresh probe without opening the path.
 */
#include "probe_player_start.h"

#include "machine_fixture.h"
#include "probe_ascii.h"

PlayerStart probe_player_start()
{
    PlayerStart start;
    start.rom_path = "probe.rom";
    start.config.cartridge = make_cartridge(probe_ascii::bytes, 0x8000);
    start.load = [](const std::string& path, std::optional<RomType>, MachineConfig& config) -> std::string {
        if (path.find("bad.rom") != std::string::npos) return "the file is empty";
        config.cartridge = make_cartridge(probe_ascii::bytes, 0x8000);
        return {};
    };
    return start;
}
