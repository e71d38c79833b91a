// How fast the MSX model runs: a busy cartridge (VRAM bursts, PSG writes,
// mapper switches, frame interrupts) for 60 emulated seconds, reported as
// emulated seconds per wall-clock second. Engine tests over whole clips
// stay quick at 20 or more.
#include <chrono>
#include <cstdio>
#include <vector>

#include "busy_cartridge.h"
#include "machine.h"

int main()
{
    MachineConfig config;
    config.rom_type = RomType::k16;
    config.cartridge.assign(std::begin(busy_cartridge::bytes), std::end(busy_cartridge::bytes));
    config.cartridge.resize(0x10000, 0xFF);
    Machine machine(config);

    constexpr std::uint64_t emulated_seconds = 60;
    const auto start = std::chrono::steady_clock::now();
    machine.run_for(emulated_seconds * msx_clock_hz);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;

    std::printf("emulated %llu s in %.2f s of wall-clock time\n",
                static_cast<unsigned long long>(emulated_seconds), wall.count());
    std::printf("VRAM bytes written: %llu, PSG writes: %zu, interrupts: %llu, too-fast VRAM accesses: %llu\n",
                static_cast<unsigned long long>(machine.vdp().data_writes()), machine.psg().log().size(),
                static_cast<unsigned long long>(machine.interrupts_taken()),
                static_cast<unsigned long long>(machine.vdp().too_fast_count()));
    std::printf("emulated seconds per wall-clock second: %.1f (target >= 20)\n",
                static_cast<double>(emulated_seconds) / wall.count());
    return 0;
}
