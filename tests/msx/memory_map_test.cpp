// Slots and mappers: which memory each page shows for each primary and
// secondary slot setting, and which cartridge bank each mapper register
// selects into which window.
#include <gtest/gtest.h>

#include <vector>

#include "machine_fixture.h"

namespace {

constexpr std::uint8_t pages_on_cartridge = 0xD4;  // pages 0-3: slots 0, 1, 1, 3

Machine machine_with(RomType type, std::size_t size)
{
    MachineConfig config;
    config.rom_type = type;
    config.cartridge = make_cartridge({}, size);
    Machine machine(config);
    machine.set_primary_slot_register(pages_on_cartridge);
    return machine;
}

struct BankWrite {
    std::uint16_t address;
    std::uint8_t bank;
    std::uint16_t window;  // where the bank appears
    std::uint8_t marker;   // the 8 KB bank number seen at the window's start
};

struct MapperCase {
    const char* name;
    RomType type;
    std::vector<BankWrite> writes;
};

class MapperRegisters : public ::testing::TestWithParam<MapperCase> {};

TEST_P(MapperRegisters, SwitchTheirWindowAndNoOther)
{
    const MapperCase& param = GetParam();
    Machine machine = machine_with(param.type, 0x40000);  // 256 KB
    for (const BankWrite& write : param.writes) {
        std::uint8_t before[4];
        for (int w = 0; w < 4; ++w)
            before[w] = machine.peek(static_cast<std::uint16_t>(0x4000 + 0x2000 * w));
        machine.write(write.address, write.bank);
        EXPECT_EQ(machine.peek(write.window), write.marker)
            << std::hex << "write " << int(write.bank) << " to " << write.address;
        for (int w = 0; w < 4; ++w) {
            const auto window = static_cast<std::uint16_t>(0x4000 + 0x2000 * w);
            const bool switched = param.type == RomType::k16 ? (window & 0xC000) == (write.window & 0xC000)
                                                             : window == write.window;
            if (!switched) {
                EXPECT_EQ(machine.peek(window), before[w]) << std::hex << "window " << window;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mappers, MapperRegisters,
    ::testing::Values(
        MapperCase{"ascii16",
                   RomType::k16,
                   {{0x6000, 5, 0x4000, 10}, {0x67FF, 2, 0x6000, 5}, {0x7000, 3, 0x8000, 6},
                    {0x77FF, 7, 0xA000, 15}, {0x6800, 1, 0x4000, 4}, {0x7800, 1, 0x8000, 14},
                    {0x7000, 17, 0x8000, 2}}},  // 16 banks: bank 17 mirrors bank 1
        MapperCase{"ascii8",
                   RomType::k8,
                   {{0x6000, 5, 0x4000, 5}, {0x6800, 6, 0x6000, 6}, {0x7000, 7, 0x8000, 7},
                    {0x7FFF, 9, 0xA000, 9}, {0x5000, 1, 0x4000, 5}, {0x7800, 33, 0xA000, 1}}},
        MapperCase{"konami_scc",
                   RomType::k8_kon,
                   {{0x5000, 5, 0x4000, 5}, {0x7000, 6, 0x6000, 6}, {0x9000, 7, 0x8000, 7},
                    {0xB7FF, 9, 0xA000, 9}, {0x6000, 1, 0x4000, 5}, {0x4000, 1, 0x4000, 5}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MapperRegisters, KonamiStartsWithBanks0To3AndTheAsciiMappersWithBank0)
{
    EXPECT_EQ(machine_with(RomType::k8_kon, 0x10000).peek(0xA000), 3);
    EXPECT_EQ(machine_with(RomType::k8, 0x10000).peek(0xA000), 0xFF);  // bank 0, whose first byte is no marker
    EXPECT_EQ(machine_with(RomType::k16, 0x10000).peek(0xA000), 1);     // 16 KB bank 0's upper half
}

TEST(SccArea, AnswersAt0x9800OnlyWhileBank0x3FIsSelectedAt0x9000)
{
    Machine machine = machine_with(RomType::k8_kon, 0x40000);
    machine.write(0x9800, 0x12);
    EXPECT_EQ(machine.peek(0x9800), 0xFF);  // ROM: the write went nowhere
    machine.write(0x9000, 0x7F);            // low six bits 0x3F
    EXPECT_TRUE(machine.scc_enabled());
    machine.write(0x9800, 0x12);
    machine.write(0x9FFF, 0x34);
    EXPECT_EQ(machine.peek(0x9800), 0x12);
    EXPECT_EQ(machine.peek(0x9FFF), 0x34);
    EXPECT_EQ(machine.peek(0x8000), 0x7F % 32);  // the bank itself, mirrored in 32 banks
    machine.write(0x9000, 0x3E);
    EXPECT_FALSE(machine.scc_enabled());
    EXPECT_EQ(machine.peek(0x9800), 0xFF);
    EXPECT_EQ(machine.peek(0x8000), 0x3E % 32);
}

TEST(Slots, PlainSlot3IsRamUpTo0xFFFF)
{
    MachineConfig config;
    config.ram = RamLayout::plain_slot3;
    Machine machine(config);
    EXPECT_FALSE(machine.slot3_expanded());
    EXPECT_EQ(machine.peek(0x0000), 0xF3);  // the BIOS's DI in slot 0
    machine.set_primary_slot_register(0xFF);
    machine.write(0x0000, 0x11);
    machine.write(0xFFFF, 0x22);
    EXPECT_EQ(machine.read_ram(0x0000), 0x11);
    EXPECT_EQ(machine.peek(0xFFFF), 0x22);
    EXPECT_EQ(machine.read_ram(0xFFFF), 0x22);
    machine.set_primary_slot_register(0xAA);  // slot 2: nothing
    EXPECT_EQ(machine.peek(0x0000), 0xFF);
    EXPECT_EQ(machine.peek(0xC000), 0xFF);
}

TEST(Slots, ExpandedSlot3HasItsSecondaryRegisterAt0xFFFF)
{
    MachineConfig config;
    config.generation = MsxGeneration::msx2;  // expanded by default
    Machine machine(config);
    EXPECT_TRUE(machine.slot3_expanded());
    machine.set_primary_slot_register(0xC0);  // page 3 on slot 3
    machine.write(0xC000, 0x33);
    EXPECT_EQ(machine.read_ram(0xC000), 0x33);
    machine.write(0xFFFF, 0x40);               // page 3 on 3-1, an empty sub-slot
    EXPECT_EQ(machine.secondary_slot_register(), 0x40);
    EXPECT_EQ(machine.slot_of_page(3).secondary, 1);
    EXPECT_EQ(machine.peek(0xC000), 0xFF);
    EXPECT_EQ(machine.peek(0xFFFF), 0xBF);     // still the register, complemented
    machine.write(0xFFFF, 0x00);
    EXPECT_EQ(machine.peek(0xC000), 0x33);
    EXPECT_EQ(machine.read_ram(0xFFFF), 0x00);  // the RAM byte behind the register is untouched
    machine.set_primary_slot_register(0x00);   // page 3 on slot 0: 0xFFFF is no register there
    machine.write(0xFFFF, 0x55);
    EXPECT_EQ(machine.secondary_slot_register(), 0x00);
}

TEST(Slots, ACartridgeInSlot2_1LeavesTheOtherSubSlotsAndSlot1Empty)
{
    MachineConfig config;
    config.cartridge_slot = {2, 1};
    config.cartridge = make_cartridge({}, 0x8000);
    config.cartridge[0] = 0x41;
    Machine machine(config);
    EXPECT_FALSE(machine.slot3_expanded());           // an MSX1: slot 3 stays plain
    machine.set_primary_slot_register(0xE8);          // pages 1 and 2 on slot 2, page 3 on slot 3
    EXPECT_EQ(machine.slot_of_page(1), (SlotId{2, 0}));
    EXPECT_EQ(machine.peek(0x4000), 0xFF);            // 2-0: empty
    machine.set_primary_slot_register(0xA8);          // page 3 on slot 2 too: its register answers
    machine.write(0xFFFF, 0x14);                      // pages 1 and 2 on 2-1, page 3 on 2-0
    EXPECT_EQ(machine.secondary_slot_register(2), 0x14);
    EXPECT_EQ(machine.secondary_slot_register(3), 0x00);
    EXPECT_EQ(machine.peek(0xFFFF), 0xEB);
    EXPECT_EQ(machine.peek(0xC000), 0xFF);
    machine.set_primary_slot_register(0xE8);
    EXPECT_EQ(machine.slot_of_page(1), (SlotId{2, 1}));
    EXPECT_EQ(machine.slot_of_page(3), (SlotId{3, -1}));
    EXPECT_EQ(machine.peek(0x4000), 0x41);
    EXPECT_EQ(machine.peek(0x8000), 0x41);            // ASCII16: bank 0 in both windows
    machine.write(0x7000, 1);                         // the mapper answers in the sub-slot
    EXPECT_EQ(machine.peek(0x8000), 2);               // 16 KB bank 1 = 8 KB bank 2
    machine.write(0xFFFF, 0x55);                      // page 3 is RAM: a plain write
    EXPECT_EQ(machine.read_ram(0xFFFF), 0x55);
    EXPECT_EQ(machine.secondary_slot_register(2), 0x14);
    machine.set_primary_slot_register(0xD4);          // pages 1 and 2 on slot 1: nothing there now
    EXPECT_EQ(machine.peek(0x4000), 0xFF);
    EXPECT_EQ(machine.peek(0x8000), 0xFF);
}

TEST(MachineConfigCheck, RejectsWhatNoMachineHas)
{
    MachineConfig config;
    EXPECT_EQ(check_machine_config(config), "");
    config.hz = 59;
    EXPECT_NE(check_machine_config(config), "");
    config.hz = 50;
    config.rom_type = RomType::k8;
    config.cartridge.assign(256 * 0x2000 + 1, 0);
    EXPECT_NE(check_machine_config(config), "");
    config.rom_type = RomType::k16;
    EXPECT_EQ(check_machine_config(config), "");

    const SlotId slots[] = {{0, -1}, {3, 0}, {2, 4}, {1, -2}};  // the BIOS's, the RAM's, no sub-slots
    for (SlotId slot : slots) {
        MachineConfig with_slot;
        with_slot.cartridge_slot = slot;
        EXPECT_NE(check_machine_config(with_slot), "") << slot.primary << "-" << slot.secondary;
    }
    for (int port : {0x99, 0xA0, 0xA8}) {  // not a multiple of 4; the PSG's; the slots'
        MachineConfig with_port;
        with_port.vdp_port = static_cast<std::uint8_t>(port);
        EXPECT_NE(check_machine_config(with_port), "") << port;
    }
    MachineConfig expanded_2_3;
    expanded_2_3.cartridge_slot = {2, 3};
    expanded_2_3.vdp_port = 0x88;
    EXPECT_EQ(check_machine_config(expanded_2_3), "");
}

}  // namespace
