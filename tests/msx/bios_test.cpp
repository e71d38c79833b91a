// Our BIOS as a cartridge meets it: the boot finds "AB" and calls INIT with
// the cartridge in page 1; ENASLT, CHGCLR and CHGMOD leave what a real MSX
// leaves; the interrupt entry stacks the registers in the documented order
// before it calls H.KEYI, once per frame.
#include <gtest/gtest.h>

#include <vector>

#include "machine_fixture.h"
#include "probe_ascii.h"
#include "probe_konami.h"

namespace {

namespace probe = probe_ascii::symbols;  // both builds share every label

constexpr std::uint16_t exptbl = 0xFCC1;
constexpr std::uint16_t slttbl = 0xFCC5;

std::vector<std::uint8_t> probe_cartridge(RomType type, std::size_t size = 0x20000)
{
    if (type == RomType::k8_kon)
        return make_cartridge(probe_konami::bytes, size);
    return make_cartridge(probe_ascii::bytes, size);
}

Machine make_machine(MsxGeneration generation, RomType type, int hz = 60)
{
    MachineConfig config;
    config.generation = generation;
    config.rom_type = type;
    config.hz = hz;
    config.cartridge = probe_cartridge(type);
    return Machine(config);
}

std::uint16_t stack_word(const Machine& machine, std::uint16_t sp, int index)
{
    const auto at = static_cast<std::uint16_t>(sp + 2 * index);
    return static_cast<std::uint16_t>(machine.read_ram(at) | machine.read_ram(static_cast<std::uint16_t>(at + 1)) << 8);
}

struct MapperBoot {
    RomType type;
    std::uint8_t marker;  // the 8 KB bank the 0x8000 window shows after bank 3 was selected
};

class BootEachMapper : public ::testing::TestWithParam<MapperBoot> {};

TEST_P(BootEachMapper, CallsInitWithTheCartridgeInPage1AndItsMapperWorks)
{
    const MapperBoot param = GetParam();
    Machine machine = make_machine(MsxGeneration::msx1, param.type);
    ASSERT_TRUE(machine.boot());
    EXPECT_EQ(machine.registers().pc, probe::init);
    EXPECT_EQ(machine.slot_of_page(1).primary, 1);
    EXPECT_EQ(machine.slot_of_page(3).primary, 3);
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::after_chgmod), msx_clock_hz));
    EXPECT_EQ(machine.read_ram(0xC000), param.marker);
    EXPECT_EQ(machine.cartridge_bank(0x8000), 3);
}

INSTANTIATE_TEST_SUITE_P(Mappers, BootEachMapper,
                         ::testing::Values(MapperBoot{RomType::k16, 6}, MapperBoot{RomType::k8, 3},
                                           MapperBoot{RomType::k8_kon, 3}));

TEST(Boot, FindsNoCartridgeAndIdles)
{
    Machine machine{MachineConfig{}};
    EXPECT_FALSE(machine.boot());
    EXPECT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(msx_bios::symbols::idle), msx_clock_hz));
    EXPECT_EQ(machine.slot_of_page(1).primary, 0);
}

TEST(Boot, TheBiosBytesSayTheGenerationAndTheVdpPorts)
{
    for (MsxGeneration generation :
         {MsxGeneration::msx1, MsxGeneration::msx2, MsxGeneration::msx2plus, MsxGeneration::turbor}) {
        MachineConfig config;
        config.generation = generation;
        Machine machine(config);
        EXPECT_EQ(machine.peek(0x002D), static_cast<int>(generation));
        EXPECT_EQ(machine.peek(0x0006), 0x98);  // the ports by default
        EXPECT_EQ(machine.peek(0x0007), 0x98);
    }
}

struct Layout {
    MsxGeneration generation;
    RamLayout ram;
    bool expanded;
};

class EnasltLeaves : public ::testing::TestWithParam<Layout> {};

TEST_P(EnasltLeaves, TheCartridgeInPages1And2AndTheSlotTablesRight)
{
    const Layout layout = GetParam();
    MachineConfig config;
    config.generation = layout.generation;
    config.ram = layout.ram;
    config.cartridge = probe_cartridge(RomType::k16);
    Machine machine(config);
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::after_enaslt), msx_clock_hz));
    EXPECT_EQ(machine.slot3_expanded(), layout.expanded);
    EXPECT_EQ(machine.primary_slot_register(), 0xD4);  // pages 0-3: slots 0, 1, 1, 3
    EXPECT_EQ(machine.slot_of_page(2).primary, 1);
    EXPECT_EQ(machine.slot_of_page(2).secondary, -1);
    EXPECT_EQ(machine.slot_of_page(3).secondary, layout.expanded ? 0 : -1);
    EXPECT_EQ(machine.read_ram(exptbl + 3), layout.expanded ? 0x80 : 0x00);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(machine.read_ram(static_cast<std::uint16_t>(exptbl + slot)), 0x00);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(machine.read_ram(static_cast<std::uint16_t>(slttbl + slot)), 0x00);
    EXPECT_EQ(machine.peek(0x8000), 'A');  // ASCII16 starts with bank 0 in both windows
    EXPECT_FALSE(machine.registers().iff1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EnasltLeaves,
                         ::testing::Values(Layout{MsxGeneration::msx1, RamLayout::standard, false},
                                           Layout{MsxGeneration::msx2, RamLayout::standard, true},
                                           Layout{MsxGeneration::msx1, RamLayout::expanded_slot3_0, true},
                                           Layout{MsxGeneration::turbor, RamLayout::plain_slot3, false}));

// The cartridge in each kind of slot: the boot finds it, and the probe's
// own slot ID (from port 0xA8, EXPTBL and SLTTBL) makes ENASLT show it in
// page 2 as well.
struct CartridgeSlot {
    const char* name;
    MsxGeneration generation;
    SlotId slot;
    std::uint8_t slot_id;          // what the probe passes to ENASLT
    std::uint8_t primary_register;  // port 0xA8 after ENASLT
};

class CartridgeInSlot : public ::testing::TestWithParam<CartridgeSlot> {};

TEST_P(CartridgeInSlot, IsBootedAndEnasltShowsItInPage2)
{
    const CartridgeSlot param = GetParam();
    MachineConfig config;
    config.generation = param.generation;
    config.cartridge_slot = param.slot;
    config.rom_type = RomType::k8;
    config.cartridge = probe_cartridge(RomType::k8);
    Machine machine(config);
    ASSERT_TRUE(machine.boot());
    EXPECT_EQ(machine.slot_of_page(1), param.slot);
    std::vector<std::uint8_t> enaslt_slots;
    machine.watch_pc(0x0024);
    machine.on_pc_hit([&](const PcHit&) { enaslt_slots.push_back(static_cast<std::uint8_t>(machine.registers().af >> 8)); });
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::after_enaslt), msx_clock_hz));
    EXPECT_EQ(enaslt_slots, std::vector<std::uint8_t>{param.slot_id});
    EXPECT_EQ(machine.primary_slot_register(), param.primary_register);
    EXPECT_EQ(machine.slot_of_page(1), param.slot);
    EXPECT_EQ(machine.slot_of_page(2), param.slot);
    EXPECT_EQ(machine.slot_of_page(3).primary, 3);
    const int p = param.slot.primary;
    const bool expanded = param.slot.secondary >= 0;
    const int secondary = expanded ? param.slot.secondary * 0x14 : 0;  // pages 1 and 2 on the sub-slot
    EXPECT_EQ(machine.read_ram(static_cast<std::uint16_t>(exptbl + p)), expanded ? 0x80 : 0x00);
    EXPECT_EQ(machine.read_ram(static_cast<std::uint16_t>(slttbl + p)), secondary);
    EXPECT_EQ(machine.secondary_slot_register(p), secondary);
    EXPECT_EQ(machine.registers().sp, 0xF380 - 2);  // the boot's call to INIT; ENASLT left the stack alone
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::after_chgmod), msx_clock_hz));
    EXPECT_EQ(machine.read_ram(0xC000), 3);  // the mapper switched the 0x8000 window to bank 3
}

INSTANTIATE_TEST_SUITE_P(
    Slots, CartridgeInSlot,
    ::testing::Values(CartridgeSlot{"slot1", MsxGeneration::msx1, {1, -1}, 0x01, 0xD4},
                      CartridgeSlot{"slot2", MsxGeneration::msx1, {2, -1}, 0x02, 0xE8},
                      CartridgeSlot{"slot2_1", MsxGeneration::msx1, {2, 1}, 0x86, 0xE8},
                      CartridgeSlot{"slot2_3_msx2", MsxGeneration::msx2, {2, 3}, 0x8E, 0xE8},
                      CartridgeSlot{"slot1_2_turbor", MsxGeneration::turbor, {1, 2}, 0x89, 0xD4}),
    [](const auto& test) { return std::string(test.param.name); });

// The VDP at another base: the BIOS bytes name it, and the BIOS drives it
// there (SCREEN 2 set up, each frame interrupt acknowledged through its
// status port) without a write to any other VDP port.
class VdpAtPort : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(VdpAtPort, TheBiosBytesNameItAndTheBiosUsesItAlone)
{
    const std::uint8_t port = GetParam();
    MachineConfig config;
    config.generation = MsxGeneration::msx2;
    config.vdp_port = port;
    config.cartridge = probe_cartridge(RomType::k16);
    Machine machine(config);
    EXPECT_EQ(machine.peek(0x0006), port);
    EXPECT_EQ(machine.peek(0x0007), port);
    machine.log_port_writes(true);
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::wait_loop), msx_clock_hz));
    const Vdp& vdp = machine.vdp();
    EXPECT_EQ(vdp.reg(0), 0x02);  // SCREEN 2
    EXPECT_EQ(vdp.reg(4), 0x03);
    for (int i = 0; i < 0x300; ++i)
        ASSERT_EQ(vdp.vram()[0x1800 + i], i & 0xFF) << "name " << i;
    EXPECT_EQ(vdp.vram()[0x2000], 0xF0);
    for (const PortWrite& write : machine.port_writes()) {
        const bool vdp_write = write.port >= port && write.port < port + 4;
        const bool other_chip = write.port == 0xA0 || write.port == 0xA1 || write.port == 0xA8;
        ASSERT_TRUE(vdp_write || other_chip) << std::hex << "port " << int(write.port) << " at " << write.pc;
    }
    machine.run_for(msx_clock_hz);  // the probe's hook counts the interrupts
    EXPECT_GE(machine.read_ram(0xC001), 59);
    EXPECT_LE(machine.read_ram(0xC001), 61);
    EXPECT_EQ(vdp.too_fast_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Bases, VdpAtPort, ::testing::Values(0x98, 0x88, 0x00),
                         [](const auto& test) { return "port_" + std::to_string(test.param); });

// Each of the VDP's four ports answers at its offset from the base, and the
// usual ports do nothing when the VDP is elsewhere.
TEST(VdpAtPort, DataControlPaletteAndStatusFollowTheBase)
{
    for (const auto& [port, other] : {std::pair<std::uint8_t, std::uint8_t>{0x98, 0x88}, {0x88, 0x98}}) {
        MachineConfig config;
        config.generation = MsxGeneration::msx2;
        config.vdp_port = port;
        Machine machine(config);
        booted_without_cartridge(machine);
        const auto on = [](std::uint8_t base, int offset) { return static_cast<std::uint8_t>(base + offset); };
        const std::uint8_t code[] = {
            0x3E, 0x00, 0xD3, on(port, 1), 0x3E, 0x40, 0xD3, on(port, 1), 0x3E, 0x5A, 0xD3, port,  // VRAM 0 := 0x5A
            0x3E, 0x11, 0xD3, other,  0x3E, 0x05, 0xD3, on(other, 1),   // nowhere: VRAM 1, latch
            0x3E, 0x01, 0xD3, on(port, 1), 0x3E, 0x90, 0xD3, on(port, 1),  // R16 := 1
            0x3E, 0x70, 0xD3, on(port, 2), 0x3E, 0x05, 0xD3, on(port, 2),  // colour 1
            0x3E, 0x07, 0xD3, on(port, 1), 0xDB, on(port, 1),              // half an address; status
            0x00};
        place_code(machine, code);
        ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(0xC000 + sizeof code - 1), 10000));
        const Vdp& vdp = machine.vdp();
        EXPECT_EQ(vdp.vram()[0], 0x5A) << std::hex << int(port);
        EXPECT_EQ(vdp.vram()[1], 0x00) << std::hex << int(port);
        EXPECT_EQ(vdp.palette()[1].red, 7);
        EXPECT_EQ(vdp.palette()[1].green, 5);
        EXPECT_EQ(vdp.reg(16), 0x02);        // the palette index moved on to colour 2
        EXPECT_FALSE(vdp.latch_pending());   // the status read reset the latch
    }
}

TEST(Enaslt, SwitchesASecondarySlotThroughTheExpandedSlotsRegister)
{
    MachineConfig config;
    config.generation = MsxGeneration::msx2;
    Machine machine(config);
    booted_without_cartridge(machine);
    machine.write_ram(0x4000, 0x77);
    // LD A,0x87 (slot 3-1); LD H,0x40; CALL ENASLT; then slot 3-0 back.
    const std::uint8_t code[] = {0x3E, 0x87, 0x26, 0x40, 0xCD, 0x24, 0x00, 0x00,
                                 0x3E, 0x83, 0x26, 0x40, 0xCD, 0x24, 0x00, 0x00};
    place_code(machine, code);
    ASSERT_TRUE(machine.run_until_pc(0xC007, 10000));
    EXPECT_EQ(machine.slot_of_page(1).primary, 3);
    EXPECT_EQ(machine.slot_of_page(1).secondary, 1);
    EXPECT_EQ(machine.secondary_slot_register(), 0x04);
    EXPECT_EQ(machine.read_ram(slttbl + 3), 0x04);
    EXPECT_EQ(machine.peek(0x4000), 0xFF);  // 3-1 is empty
    EXPECT_EQ(machine.peek(0xFFFF), 0xFB);  // the register reads back complemented
    EXPECT_EQ(machine.slot_of_page(3).secondary, 0);
    EXPECT_EQ(machine.registers().sp, 0xF000);
    ASSERT_TRUE(machine.run_until_pc(0xC00F, 10000));
    EXPECT_EQ(machine.slot_of_page(1).secondary, 0);
    EXPECT_EQ(machine.read_ram(slttbl + 3), 0x00);
    EXPECT_EQ(machine.peek(0x4000), 0x77);
}

TEST(Chgmod, LeavesScreen2WithItsTablesAndTheColours)
{
    Machine machine = make_machine(MsxGeneration::msx1, RomType::k16);
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::after_chgmod), msx_clock_hz));
    const Vdp& vdp = machine.vdp();
    const std::uint8_t registers[8] = {0x02, 0xE0, 0x06, 0xFF, 0x03, 0x36, 0x07, 0x00};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(vdp.reg(r), registers[r]) << "register " << r;
        EXPECT_EQ(machine.read_ram(static_cast<std::uint16_t>(0xF3DF + r)), registers[r]) << "RG" << r << "SAV";
    }
    for (int i = 0; i < 0x1800; ++i)
        ASSERT_EQ(vdp.vram()[i], 0) << "pattern byte " << i;
    for (int i = 0; i < 0x300; ++i)
        ASSERT_EQ(vdp.vram()[0x1800 + i], i & 0xFF) << "name " << i;
    for (int i = 0; i < 0x1800; ++i)
        ASSERT_EQ(vdp.vram()[0x2000 + i], 0xF0) << "colour byte " << i;
    EXPECT_EQ(machine.read_ram(0xFCAF), 2);  // SCRMOD
    EXPECT_TRUE(machine.registers().iff1);
    EXPECT_EQ(vdp.too_fast_count(), 0u);
}

TEST(InterruptEntry, StacksTenPairsAndAReturnAddressAboveTheInterruptedOne)
{
    Machine machine = make_machine(MsxGeneration::msx1, RomType::k16);
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::wait_loop), msx_clock_hz));
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::hook), msx_clock_hz));
    const std::uint16_t sp = machine.registers().sp;
    EXPECT_EQ(sp, probe::LOOP_SP - 2 - 22);
    const std::uint16_t below_return[] = {0x4142, 0x5152, 0xA1A2, 0xB1B2, 0xC1C2, 0xD1D2,  // IX IY AF' BC' DE' HL'
                                          0x0102, 0x1112, 0x2122, 0x3132};                  // AF BC DE HL
    const std::uint16_t hook_return = stack_word(machine, sp, 0);
    EXPECT_GE(hook_return, msx_bios::symbols::interrupt_entry);
    EXPECT_LT(hook_return, 0x005F);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(stack_word(machine, sp, 1 + i), below_return[i]) << "pair " << i;
    EXPECT_EQ(stack_word(machine, sp, 11), probe::wait_loop);

    // The entry restores everything and returns to the loop.
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::wait_loop), 1000));
    const CpuRegisters after = machine.registers();
    EXPECT_EQ(after.sp, probe::LOOP_SP);
    EXPECT_EQ(after.af, 0x0102);
    EXPECT_EQ(after.hl, 0x3132);
    EXPECT_EQ(after.af2, 0xA1A2);
    EXPECT_EQ(after.bc2, 0xB1B2);
    EXPECT_EQ(after.ix, 0x4142);
    EXPECT_TRUE(after.iff1);
    EXPECT_EQ(machine.vdp().status() & 0x80, 0);  // acknowledged
    EXPECT_EQ(machine.read_ram(0xC001), 1);
    EXPECT_EQ(machine.psg().registers()[8], 1);
}

class FrameInterrupts : public ::testing::TestWithParam<int> {};

TEST_P(FrameInterrupts, ComeOncePerFrame)
{
    const int hz = GetParam();
    const std::uint64_t period = hz == 60 ? frame_tstates_60hz : frame_tstates_50hz;
    Machine machine = make_machine(MsxGeneration::msx2, RomType::k16, hz);
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(probe::wait_loop), msx_clock_hz));
    machine.watch_pc(static_cast<std::uint16_t>(probe::hook));
    const std::uint64_t taken = machine.interrupts_taken();
    machine.run_for(msx_clock_hz);
    const std::vector<PcHit>& hits = machine.pc_hits();
    ASSERT_GE(hits.size(), static_cast<std::size_t>(hz - 1));
    ASSERT_LE(hits.size(), static_cast<std::size_t>(hz + 1));
    EXPECT_EQ(machine.interrupts_taken() - taken, hits.size());
    for (std::size_t i = 1; i < hits.size(); ++i) {
        const std::uint64_t spacing = hits[i].clock - hits[i - 1].clock;
        EXPECT_NEAR(static_cast<double>(spacing), static_cast<double>(period), 13.0);
    }
    EXPECT_EQ(machine.vdp().frame_count(), machine.clock() / period);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameInterrupts, ::testing::Values(60, 50));

}  // namespace
