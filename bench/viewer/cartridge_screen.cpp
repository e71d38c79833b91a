#include "cartridge_screen.h"

#include <algorithm>

#include "engine_16k.h"
#include "engine_8k.h"
#include "engine_8k_kon.h"
#include "machine.h"
#include "screen_image.h"

namespace {

// Both forms of the playback code start their frame cycle here; the engine
// has just set its tick count to 0.
std::uint16_t frame_cycle(RomType type)
{
    switch (type) {
    case RomType::k8: return static_cast<std::uint16_t>(engine_8k::symbols::padded_frame_cycle);
    case RomType::k8_kon: return static_cast<std::uint16_t>(engine_8k_kon::symbols::padded_frame_cycle);
    case RomType::k16: break;
    }
    return static_cast<std::uint16_t>(engine_16k::symbols::padded_frame_cycle);
}

}  // namespace

PictureArea centred_area(int width, int height)
{
    const int columns = width / 8, rows = height / 8;
    return {((32 - columns) >> 1) * 8, (24 - rows) / 2 * 8, width, height};
}

std::string watch_cartridge(const std::vector<std::uint8_t>& rom, RomType type, const PictureArea& area, int ticks,
                            const TickWatcher& watcher, MsxGeneration generation)
{
    MachineConfig config;
    config.generation = generation;
    config.rom_type = type;
    config.cartridge = rom;
    if (std::string problem = check_machine_config(config); !problem.empty()) return problem;
    Machine machine(std::move(config));
    if (!machine.boot()) return "the BIOS did not start the cartridge";
    if (!machine.run_until_pc(frame_cycle(type), 3 * msx_clock_hz)) return "playback did not start within 3 s";

    // The frame interrupt comes every frame_tstates_60hz from power-on.
    const std::uint64_t first = (machine.clock() / frame_tstates_60hz + 1) * frame_tstates_60hz;
    SourceFrame shown{area.width, area.height,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(area.width * area.height * 3))};
    for (int k = 1; k <= ticks; ++k) {
        const std::uint64_t at = first + static_cast<std::uint64_t>(k - 1) * frame_tstates_60hz;
        if (machine.clock() < at) machine.run_for(at - machine.clock());
        const RgbImage screen = render_screen2(machine.vdp());
        for (int y = 0; y < area.height; ++y)
            std::copy_n(&screen.rgb[static_cast<std::size_t>(((area.top + y) * screen.width + area.left) * 3)],
                        area.width * 3, &shown.rgb[static_cast<std::size_t>(y * area.width * 3)]);
        watcher(k, shown);
    }
    return {};
}
