#pragma once
// Helpers shared by the MSX tests: cartridges built around the probe
// program, and a machine whose BIOS has finished booting without one.
#include <cstdint>
#include <span>
#include <vector>

#include "machine.h"
#include "msx_bios.h"

// A cartridge of size bytes starting with program; every other 8 KB bank
// begins with its own number, so a read at a window's start tells which
// bank the mapper shows there.
inline std::vector<std::uint8_t> make_cartridge(std::span<const std::uint8_t> program, std::size_t size)
{
    std::vector<std::uint8_t> rom(size, 0xFF);
    for (std::size_t bank = 1; bank * 0x2000 < size; ++bank)
        rom[bank * 0x2000] = static_cast<std::uint8_t>(bank);
    std::copy(program.begin(), program.end(), rom.begin());
    return rom;
}

// A machine without cartridge, booted: RAM in pages 2 and 3, interrupts
// off, the CPU in the BIOS's idle loop.
inline Machine& booted_without_cartridge(Machine& machine)
{
    machine.run_until_pc(static_cast<std::uint16_t>(msx_bios::symbols::idle), msx_clock_hz);
    CpuRegisters registers = machine.registers();
    registers.iff1 = registers.iff2 = false;
    machine.set_registers(registers);
    return machine;
}

// Runs code placed in RAM at 0xC000 with interrupts off and SP at 0xF000.
inline void place_code(Machine& machine, std::span<const std::uint8_t> code)
{
    machine.load_ram(0xC000, code);
    machine.set_pc(0xC000);
    machine.set_sp(0xF000);
}
