#pragma once
// The MSX memory: four primary slots, each showing 16 KB pages, chosen per
// page by the primary slot register (port 0xA8). Slot 0 holds the BIOS in
// page 0, the cartridge's slot (1 or 2, or a sub-slot of one) its pages 1
// and 2, slot 3 the 64 KB of RAM. An expanded primary slot has its own
// secondary slot register at 0xFFFF of that slot (read back complemented),
// choosing a sub-slot per page; with slot 3 expanded the RAM is sub-slot
// 3-0. Empty places (the other sub-slots too) read 0xFF and ignore writes.
//
// The cartridge's mapper registers are written in its own address space:
// ASCII16 at 0x6000-0x67FF (bank at 0x4000) and 0x7000-0x77FF (0x8000);
// ASCII8 at 0x6000, 0x6800, 0x7000, 0x7800 (2 KB each; banks at 0x4000,
// 0x6000, 0x8000, 0xA000); Konami with SCC at 0x5000, 0x7000, 0x9000,
// 0xB000 (2 KB each, same windows). Writing a bank whose low six bits are
// 0x3F to 0x9000 on the Konami cartridge switches the SCC's area in at
// 0x9800-0x9FFF (modelled as plain memory: the sound chip is not).
//
// Reads and writes go through one pointer per 8 KB region, rebuilt whenever
// a slot or bank register changes, so that the common case is one lookup.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine.h"

// The primary slot register's port.
inline constexpr std::uint8_t primary_slot_port = 0xA8;

class MemoryMap {
public:
    MemoryMap(const MachineConfig& config, std::span<const std::uint8_t> bios);
    void reset();

    std::uint8_t read(std::uint16_t address) const
    {
        if (address != 0xFFFF) [[likely]] {
            if (const std::uint8_t* region = read_[address >> 13]) [[likely]]
                return region[address & 0x1FFF];
        }
        return read_slow(address);
    }
    void write(std::uint16_t address, std::uint8_t value)
    {
        if (address != 0xFFFF) [[likely]] {
            if (std::uint8_t* region = write_[address >> 13]) [[likely]] {
                region[address & 0x1FFF] = value;
                return;
            }
        }
        write_slow(address, value);
    }

    std::uint8_t primary() const { return primary_; }
    void set_primary(std::uint8_t value);
    std::uint8_t secondary(int primary) const { return secondary_[primary & 3]; }
    bool expanded(int primary) const { return expanded_[primary & 3]; }
    SlotId slot_of_page(int page) const;

    int cartridge_bank(std::uint16_t address) const;
    bool scc_enabled() const { return scc_enabled_; }

    std::array<std::uint8_t, 0x10000>& ram() { return ram_; }
    const std::array<std::uint8_t, 0x10000>& ram() const { return ram_; }

private:
    enum class Source { empty, bios, cartridge, ram };
    Source source_of_page(int page) const;
    std::uint8_t read_slow(std::uint16_t address) const;
    void write_slow(std::uint16_t address, std::uint8_t value);
    void write_mapper(std::uint16_t address, std::uint8_t value);
    void rebuild();

    RomType rom_type_;
    std::array<bool, 4> expanded_{};
    SlotId cartridge_slot_;
    std::array<std::uint8_t, 0x4000> bios_{};
    std::vector<std::uint8_t> rom_;  // padded to a power of two with 0xFF
    std::size_t rom_mask_ = 0;
    bool has_cartridge_ = false;
    std::array<std::uint8_t, 0x10000> ram_{};
    std::array<std::uint8_t, 0x2000> empty_{};
    std::array<std::uint8_t, 0x800> scc_area_{};

    std::uint8_t primary_ = 0;
    std::array<std::uint8_t, 4> secondary_{};  // per primary slot; 0 when not expanded
    std::array<std::uint8_t, 4> banks_{};  // mapper registers, in the mapper's unit
    bool scc_enabled_ = false;

    std::array<const std::uint8_t*, 8> read_{};
    std::array<std::uint8_t*, 8> write_{};
};
