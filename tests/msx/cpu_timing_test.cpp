// The MSX's Z80 timings: every M1 cycle (one per opcode byte that is
// fetched as an opcode, prefixes included) is one T-state longer than on a
// bare Z80, and with the VDP wait option every VDP port access is too.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine_fixture.h"

namespace {

struct Timing {
    const char* name;
    std::vector<std::uint8_t> code;
    std::uint16_t bc;  // B is the DJNZ count and the OUTI count
    int tstates;
    int tstates_with_vdp_wait;
};

const Timing timings[] = {
    {"NOP", {0x00}, 0x0100, 5, 5},
    {"OUT (0xA0),A", {0xD3, 0xA0}, 0x0100, 12, 12},
    {"OUT (0x98),A", {0xD3, 0x98}, 0x0100, 12, 13},
    {"OUTI to 0x98", {0xED, 0xA3}, 0x0198, 18, 19},
    {"EX (SP),HL", {0xE3}, 0x0100, 20, 20},
    {"LD A,(IX+5)", {0xDD, 0x7E, 0x05}, 0x0100, 21, 21},
    {"DJNZ taken", {0x10, 0xFE}, 0x0200, 14, 14},
    {"DJNZ not taken", {0x10, 0xFE}, 0x0100, 9, 9},
    {"RLC B", {0xCB, 0x00}, 0x0100, 10, 10},
    {"IN A,(0x99)", {0xDB, 0x99}, 0x0100, 12, 13},
    {"JP nn", {0xC3, 0x00, 0xC0}, 0x0100, 11, 11},
    {"OUT (C),A", {0xED, 0x79}, 0x0198, 14, 15},
};

class CpuTiming : public ::testing::TestWithParam<bool> {};

TEST_P(CpuTiming, InstructionsTakeTheMsxTStates)
{
    const bool vdp_wait = GetParam();
    MachineConfig config;
    config.vdp_wait = vdp_wait;
    Machine machine(config);
    booted_without_cartridge(machine);
    for (const Timing& timing : timings) {
        place_code(machine, timing.code);
        CpuRegisters registers = machine.registers();
        registers.bc = timing.bc;
        registers.hl = 0xD000;
        registers.ix = 0xD000;
        machine.set_registers(registers);
        const std::uint64_t before = machine.clock();
        const int reported = machine.step();
        EXPECT_EQ(reported, vdp_wait ? timing.tstates_with_vdp_wait : timing.tstates) << timing.name;
        EXPECT_EQ(machine.clock() - before, static_cast<std::uint64_t>(reported)) << timing.name;
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutVdpWait, CpuTiming, ::testing::Bool());

TEST(PortTiming, AWriteIsTimedAtItsCycleWithinTheInstruction)
{
    // OUT (n),A puts the byte out in its third machine cycle: after the
    // 5-T-state fetch (M1 wait included) and the 3-T-state operand read.
    Machine machine{MachineConfig{}};
    booted_without_cartridge(machine);
    const std::uint8_t code[] = {0x3E, 0x08, 0xD3, 0xA0, 0x3E, 0x0F, 0xD3, 0xA1};  // LD A,8; OUT; LD A,15; OUT
    place_code(machine, code);
    machine.log_port_writes(true);
    const std::uint64_t start = machine.clock();
    for (int i = 0; i < 4; ++i)
        machine.step();
    ASSERT_EQ(machine.port_writes().size(), 2u);
    const std::uint64_t first = machine.port_writes()[0].clock - start;
    const std::uint64_t second = machine.port_writes()[1].clock - start;
    EXPECT_EQ(second - first, 8u + 12u);  // LD A,n (8) and OUT (12) lie between them
    EXPECT_GE(first, 8u + 8u);            // after LD A,n and the OUT's first two cycles
    EXPECT_LT(first, 8u + 12u);
    ASSERT_EQ(machine.psg().log().size(), 1u);
    EXPECT_EQ(machine.psg().log()[0].clock, machine.port_writes()[1].clock);
    EXPECT_EQ(machine.psg().log()[0].reg, 8);
    EXPECT_EQ(machine.psg().log()[0].value, 15);
    EXPECT_EQ(machine.port_writes()[1].pc, 0xC006);
}

}  // namespace

namespace {

// The VDP's frame flag up with IE0 set: the interrupt line is active.
void raise_interrupt_line(Machine& machine)
{
    machine.vdp().write_control(0xE0, machine.clock(), 0);
    machine.vdp().write_control(0x81, machine.clock(), 0);
    machine.vdp().end_frame();
}

TEST(Interrupts, AreAcceptedOneInstructionAfterEiInIm1With14TStates)
{
    Machine machine{MachineConfig{}};
    booted_without_cartridge(machine);
    const std::uint8_t code[] = {0xFB, 0x23, 0xF3, 0x00};  // EI; INC HL; DI; NOP
    place_code(machine, code);
    raise_interrupt_line(machine);
    const std::uint64_t taken = machine.interrupts_taken();
    machine.step();  // EI
    machine.step();  // INC HL: no interrupt between EI and the next instruction
    EXPECT_EQ(machine.registers().pc, 0xC002);
    EXPECT_EQ(machine.step(), 14);  // RST 38H, M1 wait included
    EXPECT_EQ(machine.registers().pc, 0x0038);
    EXPECT_EQ(machine.registers().sp, 0xEFFE);
    EXPECT_EQ(machine.read_ram(0xEFFE) | machine.read_ram(0xEFFF) << 8, 0xC002);
    EXPECT_FALSE(machine.registers().iff1);
    EXPECT_EQ(machine.interrupts_taken() - taken, 1u);
}

TEST(Interrupts, AnEiDiPairLetsNoneIn)
{
    Machine machine{MachineConfig{}};
    booted_without_cartridge(machine);
    const std::uint8_t code[] = {0xFB, 0xF3, 0x00};  // EI; DI; NOP
    place_code(machine, code);
    raise_interrupt_line(machine);
    const std::uint64_t taken = machine.interrupts_taken();
    for (int i = 0; i < 3; ++i)
        machine.step();
    EXPECT_EQ(machine.registers().pc, 0xC003);
    EXPECT_EQ(machine.interrupts_taken(), taken);
}

TEST(Interrupts, Im0WithNothingOnTheBusActsAsIm1)
{
    Machine machine{MachineConfig{}};
    booted_without_cartridge(machine);
    const std::uint8_t code[] = {0xED, 0x46, 0xFB, 0x00, 0x00};  // IM 0; EI; NOP
    place_code(machine, code);
    raise_interrupt_line(machine);
    for (int i = 0; i < 4; ++i)
        machine.step();
    EXPECT_EQ(machine.registers().pc, 0x0038);
    EXPECT_EQ(machine.read_ram(0xEFFE) | machine.read_ram(0xEFFF) << 8, 0xC004);
}

}  // namespace

namespace {

struct LoopCount {
    int hz;
    bool vdp_wait;
    int passes;  // frame length / T-states per pass
};

class VdpWriteLoopPerFrame : public ::testing::TestWithParam<LoopCount> {};

TEST_P(VdpWriteLoopPerFrame, CountsAsAMovieCartridgesCalibrationExpects)
{
    // OUT (C),A; INC HL; JR back: 34 T-states a pass, 35 when VDP accesses
    // cost a wait state.
    const LoopCount param = GetParam();
    MachineConfig config;
    config.hz = param.hz;
    config.vdp_wait = param.vdp_wait;
    Machine machine(config);
    booted_without_cartridge(machine);
    const std::uint8_t code[] = {0xED, 0x79, 0x23, 0x18, 0xFB};
    place_code(machine, code);
    CpuRegisters registers = machine.registers();
    registers.bc = 0x0098;
    machine.set_registers(registers);
    auto run_to_frame_end = [&machine]() {
        const std::uint64_t frames = machine.vdp().frame_count();
        while (machine.vdp().frame_count() == frames)
            machine.step();
        return machine.registers().hl;
    };
    const std::uint16_t first = run_to_frame_end();
    const std::uint16_t second = run_to_frame_end();
    EXPECT_NEAR(static_cast<int>(second - first), param.passes, 1);
    EXPECT_EQ(machine.vdp().too_fast_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Machines, VdpWriteLoopPerFrame,
                         ::testing::Values(LoopCount{60, false, 1757}, LoopCount{50, false, 2099},
                                           LoopCount{60, true, 1707}));

// Memory full of DD (or FD) bytes is one endless run of prefixes: the CPU
// takes no interrupt inside it, but the clock must run on, five T-states a
// prefix, so that a run of the machine ends.
class EndlessPrefixRun : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(EndlessPrefixRun, KeepsTheClockRunningAndTakesNoInterrupt)
{
    Machine machine{MachineConfig{}};
    booted_without_cartridge(machine);
    std::fill(machine.ram().begin(), machine.ram().end(), GetParam());
    machine.set_primary_slot_register(0xFF);  // every page shows the RAM
    machine.vdp().write_control(0x20, machine.clock(), 0);  // IE0: interrupt at every frame end
    machine.vdp().write_control(0x81, machine.clock(), 0);
    CpuRegisters registers = machine.registers();
    registers.pc = 0x0000;
    registers.iff1 = registers.iff2 = true;
    machine.set_registers(registers);
    const std::uint64_t interrupts = machine.interrupts_taken();
    const std::uint64_t before = machine.clock();

    machine.run_for(2 * frame_tstates_60hz);
    EXPECT_LT(machine.clock() - before, 2 * frame_tstates_60hz + 20);
    EXPECT_EQ(machine.interrupts_taken(), interrupts);
    EXPECT_EQ((machine.clock() - before) % 5, 0u);
}

INSTANTIATE_TEST_SUITE_P(Prefixes, EndlessPrefixRun, ::testing::Values(0xDD, 0xFD));

}  // namespace
