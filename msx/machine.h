#pragma once
// Our MSX: a Z80 (libz80ex) with the MSX's one wait state on every M1 cycle,
// the slots with the BIOS (slot 0), the cartridge and its mapper (slot 1,
// or a sub-slot of slot 1 or 2 made expanded for it) and 64 KB of RAM
// (slot 3, or slot 3-0 with slot 3 expanded), the VDP (at ports 0x98-0x9B,
// or at another base the BIOS bytes 0x0006 and 0x0007 then name) and the
// PSG. It counts time in T-states from power-on; the frame interrupt
// comes every 59736 (60 Hz) or 71364 (50 Hz) T-states.
//
// A test builds one from a MachineConfig, which boots it: our BIOS finds the
// cartridge's "AB" header, selects the cartridge in page 1 and calls its
// INIT address. The test then runs it for a time or up to an address and
// looks at what the chips hold and logged.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine_timing.h"
#include "psg.h"
#include "rom_type.h"
#include "vdp.h"

enum class MsxGeneration { msx1 = 0, msx2 = 1, msx2plus = 2, turbor = 3 };  // BIOS byte 0x002D

enum class RamLayout {
    standard,          // plain slot 3 on an MSX1, slot 3-0 (slot 3 expanded) on later machines
    plain_slot3,
    expanded_slot3_0,
};

struct SlotId {
    int primary = 0;
    int secondary = -1;  // -1 when the primary slot is not expanded
    bool operator==(const SlotId&) const = default;
};

struct MachineConfig {
    MsxGeneration generation = MsxGeneration::msx1;
    int hz = 60;             // 60 or 50
    bool vdp_wait = false;   // every VDP port access costs one more wait state
    RamLayout ram = RamLayout::standard;
    RomType rom_type = RomType::k16;
    std::vector<std::uint8_t> cartridge;  // the ROM image; empty: no cartridge
    // Primary slot 1 or 2; a secondary slot 0-3 makes that primary slot
    // expanded, with the cartridge in that sub-slot and the others empty.
    SlotId cartridge_slot{1, -1};
    // The VDP's data port; control, palette and register ports follow it.
    // A multiple of 4 clear of the PSG and slot ports (0xA0-0xAB).
    std::uint8_t vdp_port = 0x98;
};

// Empty when the machine can be built from config, else what is wrong.
std::string check_machine_config(const MachineConfig& config);
// Whether primary slot 0-3 is expanded on the machine config builds.
bool primary_slot_expanded(const MachineConfig& config, int primary);


struct CpuRegisters {
    std::uint16_t af = 0, bc = 0, de = 0, hl = 0;
    std::uint16_t af2 = 0, bc2 = 0, de2 = 0, hl2 = 0;  // the alternate set
    std::uint16_t ix = 0, iy = 0, sp = 0, pc = 0;
    std::uint8_t i = 0, r = 0, im = 0;
    bool iff1 = false, iff2 = false;
};

struct PcHit {
    std::uint16_t pc = 0;
    std::uint64_t clock = 0;  // T-state at which the instruction at pc begins
};

struct PortWrite {
    std::uint64_t clock = 0;  // T-state of the write cycle
    std::uint8_t port = 0;
    std::uint8_t value = 0;
    std::uint16_t pc = 0;     // the OUT instruction's address
};

class Machine {
public:
    // Builds and boots the machine; config must pass check_machine_config.
    explicit Machine(MachineConfig config);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    Machine(Machine&&) noexcept;
    Machine& operator=(Machine&&) noexcept;

    const MachineConfig& config() const;

    // Power-on again: clears RAM, VRAM, the logs and the clock.
    void reset();
    // Runs the BIOS's boot up to the first instruction of the cartridge's
    // INIT routine (the address in its header at 0x4002); false when there
    // is no cartridge or the BIOS has not called INIT within one second.
    bool boot();

    // --- running -----------------------------------------------------------
    // T-states since power-on.
    std::uint64_t clock() const;
    // One whole instruction (prefixes included), or the acceptance of an
    // interrupt; returns its T-states. A run of more than three DD/FD
    // prefixes is taken four fetches per step.
    int step();
    // Runs whole instructions until at least tstates more have passed.
    void run_for(std::uint64_t tstates);
    // Runs at least one instruction, then until the next instruction to run
    // is at address; false when limit T-states passed first.
    bool run_until_pc(std::uint16_t address, std::uint64_t limit);
    // Interrupts the CPU has accepted since power-on.
    std::uint64_t interrupts_taken() const;

    // --- watching ----------------------------------------------------------
    // Each time an instruction at a watched address is about to run, a
    // PcHit is recorded and the callback (if any) is called.
    void watch_pc(std::uint16_t address);
    void unwatch_all();
    const std::vector<PcHit>& pc_hits() const;
    void clear_pc_hits();
    void on_pc_hit(std::function<void(const PcHit&)> callback);

    // Port writes: recorded in port_writes() once enabled, and passed to the
    // callback if one is set.
    void log_port_writes(bool enable);
    const std::vector<PortWrite>& port_writes() const;
    void clear_port_writes();
    void on_port_write(std::function<void(const PortWrite&)> callback);

    // --- memory ------------------------------------------------------------
    // The byte the CPU would read at address now (no side effects).
    std::uint8_t peek(std::uint16_t address) const;
    // A CPU memory write, with its side effects (mapper registers, the
    // secondary slot register at 0xFFFF).
    void write(std::uint16_t address, std::uint8_t value);
    // The 64 KB of RAM, whatever the slots show.
    std::span<std::uint8_t> ram();
    std::span<const std::uint8_t> ram() const;
    std::uint8_t read_ram(std::uint16_t address) const;
    void write_ram(std::uint16_t address, std::uint8_t value);
    // Copies bytes into RAM from address on (wrapping at 0xFFFF).
    void load_ram(std::uint16_t address, std::span<const std::uint8_t> bytes);

    // Slots: port 0xA8, an expanded primary slot's register (slot 3's when
    // no slot is named; 0 when not expanded), and the slot each 16 KB page
    // shows.
    std::uint8_t primary_slot_register() const;
    void set_primary_slot_register(std::uint8_t value);  // as OUT (0xA8) would
    std::uint8_t secondary_slot_register(int primary = 3) const;
    SlotId slot_of_page(int page) const;
    bool slot3_expanded() const;

    // The cartridge bank (in the mapper's own unit: 16 KB for ASCII16, 8 KB
    // for the others) in the mapper window holding address (0x4000-0xBFFF);
    // -1 outside the windows.
    int cartridge_bank(std::uint16_t address) const;
    // Konami SCC: whether the SCC area answers at 0x9800-0x9FFF.
    bool scc_enabled() const;

    // --- CPU ---------------------------------------------------------------
    CpuRegisters registers() const;
    void set_registers(const CpuRegisters& registers);
    void set_pc(std::uint16_t pc);
    void set_sp(std::uint16_t sp);

    // --- chips -------------------------------------------------------------
    Vdp& vdp();
    const Vdp& vdp() const;
    Psg& psg();
    const Psg& psg() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
