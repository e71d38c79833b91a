#include "memory_map.h"

#include <algorithm>

namespace {
std::size_t bank_unit(RomType type) { return type == RomType::k16 ? 0x4000 : 0x2000; }
}  // namespace

MemoryMap::MemoryMap(const MachineConfig& config, std::span<const std::uint8_t> bios)
    : rom_type_(config.rom_type), cartridge_slot_(config.cartridge_slot)
{
    for (int primary = 0; primary < 4; ++primary)
        expanded_[static_cast<std::size_t>(primary)] = primary_slot_expanded(config, primary);
    bios_.fill(0xFF);
    std::copy_n(bios.begin(), std::min(bios.size(), bios_.size()), bios_.begin());
    empty_.fill(0xFF);
    has_cartridge_ = !config.cartridge.empty();
    if (has_cartridge_) {
        // A power-of-two size lets a bank number beyond the ROM mirror it,
        // as the cartridge's unconnected address lines do.
        std::size_t size = bank_unit(rom_type_);
        while (size < config.cartridge.size())
            size *= 2;
        rom_.assign(size, 0xFF);
        std::copy(config.cartridge.begin(), config.cartridge.end(), rom_.begin());
        rom_mask_ = size - 1;
    }
    reset();
}

void MemoryMap::reset()
{
    ram_.fill(0);
    scc_area_.fill(0);
    primary_ = 0;
    secondary_.fill(0);
    scc_enabled_ = false;
    if (rom_type_ == RomType::k8_kon)
        banks_ = {0, 1, 2, 3};
    else
        banks_ = {0, 0, 0, 0};
    rebuild();
}

void MemoryMap::set_primary(std::uint8_t value)
{
    primary_ = value;
    rebuild();
}

SlotId MemoryMap::slot_of_page(int page) const
{
    SlotId slot;
    slot.primary = (primary_ >> (2 * page)) & 3;
    const auto primary = static_cast<std::size_t>(slot.primary);
    if (expanded_[primary])
        slot.secondary = (secondary_[primary] >> (2 * page)) & 3;
    return slot;
}

MemoryMap::Source MemoryMap::source_of_page(int page) const
{
    const SlotId slot = slot_of_page(page);
    switch (slot.primary) {
    case 0:
        return page == 0 ? Source::bios : Source::empty;
    case 3:
        return slot.secondary <= 0 ? Source::ram : Source::empty;
    default:
        return has_cartridge_ && slot == cartridge_slot_ && (page == 1 || page == 2) ? Source::cartridge
                                                                                       : Source::empty;
    }
}

int MemoryMap::cartridge_bank(std::uint16_t address) const
{
    if (address < 0x4000 || address >= 0xC000)
        return -1;
    if (rom_type_ == RomType::k16)
        return banks_[(address - 0x4000) >> 14];
    return banks_[(address - 0x4000) >> 13];
}

void MemoryMap::rebuild()
{
    for (int region = 0; region < 8; ++region) {
        const int page = region >> 1;
        const std::size_t half = static_cast<std::size_t>(region & 1) * 0x2000;
        read_[region] = empty_.data();
        write_[region] = nullptr;
        switch (source_of_page(page)) {
        case Source::bios:
            read_[region] = bios_.data() + half;
            break;
        case Source::ram:
            read_[region] = write_[region] = ram_.data() + static_cast<std::size_t>(region) * 0x2000;
            break;
        case Source::cartridge: {
            const int bank = cartridge_bank(static_cast<std::uint16_t>(region * 0x2000));
            const std::size_t offset = rom_type_ == RomType::k16
                                           ? static_cast<std::size_t>(bank) * 0x4000 + half
                                           : static_cast<std::size_t>(bank) * 0x2000;
            read_[region] = rom_.data() + (offset & rom_mask_);
            if (region == 4 && scc_enabled_)
                read_[region] = nullptr;  // 0x9800-0x9FFF answers from the SCC area
            break;
        }
        case Source::empty:
            break;
        }
    }
}

std::uint8_t MemoryMap::read_slow(std::uint16_t address) const
{
    const auto page3 = static_cast<std::size_t>(slot_of_page(3).primary);
    if (address == 0xFFFF && expanded_[page3])
        return static_cast<std::uint8_t>(~secondary_[page3]);
    if (const std::uint8_t* region = read_[address >> 13])
        return region[address & 0x1FFF];
    // Only the Konami cartridge's 0x8000-0x9FFF with the SCC switched in.
    if (address >= 0x9800)
        return scc_area_[address - 0x9800];
    const std::size_t offset = static_cast<std::size_t>(banks_[2]) * 0x2000 + (address & 0x1FFF);
    return rom_[offset & rom_mask_];
}

void MemoryMap::write_slow(std::uint16_t address, std::uint8_t value)
{
    const auto page3 = static_cast<std::size_t>(slot_of_page(3).primary);
    if (address == 0xFFFF && expanded_[page3]) {
        secondary_[page3] = value;
        rebuild();
        return;
    }
    if (std::uint8_t* region = write_[address >> 13]) {
        region[address & 0x1FFF] = value;
        return;
    }
    if (source_of_page(address >> 14) == Source::cartridge)
        write_mapper(address, value);
}

void MemoryMap::write_mapper(std::uint16_t address, std::uint8_t value)
{
    const unsigned block = address & 0xF800;  // registers answer in 2 KB blocks
    int window = -1;
    switch (rom_type_) {
    case RomType::k16:
        window = block == 0x6000 ? 0 : block == 0x7000 ? 1 : -1;
        break;
    case RomType::k8:
        window = block == 0x6000 ? 0 : block == 0x6800 ? 1 : block == 0x7000 ? 2 : block == 0x7800 ? 3 : -1;
        break;
    case RomType::k8_kon:
        if (scc_enabled_ && address >= 0x9800 && address < 0xA000) {
            scc_area_[address - 0x9800] = value;
            return;
        }
        window = block == 0x5000 ? 0 : block == 0x7000 ? 1 : block == 0x9000 ? 2 : block == 0xB000 ? 3 : -1;
        if (window == 2)
            scc_enabled_ = (value & 0x3F) == 0x3F;
        break;
    }
    if (window < 0)
        return;
    banks_[window] = value;
    rebuild();
}
