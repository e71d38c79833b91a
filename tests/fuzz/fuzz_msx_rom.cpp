// The test machine fed with any cartridge: the bytes are a ROM image, run
// as the preview runs it, once under each mapper (ASCII16 on an MSX1 at
// 60 Hz, ASCII8 on an MSX2 at 50 Hz with the cartridge in slot 2-1 and the
// VDP at 0x88, Konami with SCC on a turbo R with VDP wait states in slot
// 1-3). The BIOS boots it as far as the cartridge's INIT; from there it runs
// for two frames whatever it does (HALT with interrupts off, endless
// loops, calls into the BIOS, any port or chip programming), its sound is
// sampled every frame and its screen drawn at the end. An image without the
// "AB" header is not started by the BIOS and is left out. The runners cut
// images at 64 KB: four 16 KB banks, past which every mapper's bank numbers
// mirror the image (the machine pads it to a power of two with 0xFF).
//
// Reproduce a finding:  <build>/tests/fuzz/fuzz_msx_rom <crash file>
// Run for a while:      tests/fuzz/run-fuzzers <build> <seconds>
#include <cstdint>
#include <vector>

#include "machine.h"
#include "psg_wav.h"
#include "screen_image.h"

namespace {

// The BIOS's boot reaches a cartridge's INIT after about 175000 T-states
// (it clears VRAM and sets up SCREEN 1 first).
constexpr std::uint64_t boot_limit = 350000;
constexpr int frames_run = 2;

MachineConfig config_for(RomType type)
{
    MachineConfig config;
    config.rom_type = type;
    switch (type) {
    case RomType::k16:
        break;
    case RomType::k8:
        config.generation = MsxGeneration::msx2;
        config.hz = 50;
        config.cartridge_slot = {2, 1};
        config.vdp_port = 0x88;
        break;
    case RomType::k8_kon:
        config.generation = MsxGeneration::turbor;
        config.vdp_wait = true;
        config.cartridge_slot = {1, 3};
        break;
    }
    return config;
}

void run_cartridge(const std::uint8_t* data, std::size_t size, RomType type)
{
    MachineConfig config = config_for(type);
    config.cartridge.assign(data, data + size);
    if (!check_machine_config(config).empty()) return;
    Machine machine(std::move(config));
    const auto init = static_cast<std::uint16_t>(data[2] | data[3] << 8);
    if (!machine.run_until_pc(init, boot_limit)) return;

    const std::uint64_t frame = type == RomType::k8 ? frame_tstates_50hz : frame_tstates_60hz;
    PsgVolumeSampler sampler;
    std::vector<std::int16_t> samples;
    for (int tick = 0; tick < frames_run; ++tick) {
        machine.run_for(frame);
        sampler.feed(machine.psg().log(), machine.clock(), samples);
        machine.psg().clear_log();
    }
    const RgbImage screen = render_screen2(machine.vdp());
    if (screen.rgb.size() != 256 * 192 * 3) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || data[0] != 'A' || data[1] != 'B') return 0;
    for (RomType type : {RomType::k16, RomType::k8, RomType::k8_kon})
        run_cartridge(data, size, type);
    return 0;
}
