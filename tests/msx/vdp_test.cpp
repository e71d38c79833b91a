// The VDP's port protocol: the two-byte latch for addresses and registers,
// the auto-incrementing VRAM address, the status read that clears the frame
// flag and the latch, the V9938 palette port, and the log of VRAM accesses
// that come too fast for a TMS9918, also on a running machine.
#include <gtest/gtest.h>

#include "early_access.h"
#include "machine.h"
#include "machine_fixture.h"
#include "vdp.h"

namespace {

void set_write_address(Vdp& vdp, std::uint16_t address, std::uint64_t clock = 0)
{
    vdp.write_control(static_cast<std::uint8_t>(address & 0xFF), clock, 0);
    vdp.write_control(static_cast<std::uint8_t>(0x40 | (address >> 8)), clock, 0);
}

TEST(VdpLatch, WritesVramAtAnAutoIncrementingAddressThatWraps)
{
    Vdp vdp;
    set_write_address(vdp, 0x1234);
    std::uint64_t clock = 100;
    for (int value : {0x11, 0x22, 0x33}) {
        vdp.write_data(static_cast<std::uint8_t>(value), clock, 0);
        clock += 40;
    }
    EXPECT_EQ(vdp.vram()[0x1234], 0x11);
    EXPECT_EQ(vdp.vram()[0x1236], 0x33);
    EXPECT_EQ(vdp.address(), 0x1237);
    set_write_address(vdp, 0x3FFF);
    vdp.write_data(0x44, clock, 0);
    vdp.write_data(0x55, clock + 40, 0);
    EXPECT_EQ(vdp.vram()[0x3FFF], 0x44);
    EXPECT_EQ(vdp.vram()[0x0000], 0x55);
}

TEST(VdpLatch, ReadAddressFetchesAheadAndReadsIncrement)
{
    Vdp vdp;
    vdp.vram()[0x2000] = 0xAB;
    vdp.vram()[0x2001] = 0xCD;
    vdp.write_control(0x00, 0, 0);
    vdp.write_control(0x20, 0, 0);  // bit 6 clear: read
    EXPECT_EQ(vdp.read_data(100, 0), 0xAB);
    EXPECT_EQ(vdp.read_data(200, 0), 0xCD);
}

TEST(VdpLatch, RegisterWritesTakeTheRegisterBitsEachChipDecodes)
{
    struct Case {
        bool v9938;
        std::uint8_t second;
        int register_written;
    };
    for (const Case& c : {Case{false, 0x81, 1}, Case{false, 0x8F, 7}, Case{true, 0x8F, 15}, Case{true, 0x90, 16}}) {
        Vdp vdp(c.v9938);
        vdp.write_control(0x5A, 0, 0);
        vdp.write_control(c.second, 0, 0);
        EXPECT_EQ(vdp.reg(c.register_written), 0x5A) << int(c.second);
        EXPECT_FALSE(vdp.latch_pending());
    }
}

TEST(VdpStatus, FrameFlagRaisesTheInterruptLineOnlyWithIe0AndTheReadClearsFlagAndLatch)
{
    Vdp vdp;
    vdp.end_frame();
    EXPECT_EQ(vdp.status() & 0x80, 0x80);
    EXPECT_FALSE(vdp.interrupt_line());
    vdp.write_control(0x20, 0, 0);
    vdp.write_control(0x81, 0, 0);  // register 1 := IE0
    EXPECT_TRUE(vdp.interrupt_line());
    vdp.write_control(0x99, 0, 0);  // half a command...
    EXPECT_TRUE(vdp.latch_pending());
    EXPECT_EQ(vdp.read_status() & 0x80, 0x80);
    EXPECT_FALSE(vdp.latch_pending());  // ...forgotten
    EXPECT_FALSE(vdp.interrupt_line());
    EXPECT_EQ(vdp.read_status() & 0x80, 0);
    set_write_address(vdp, 0x0123);
    EXPECT_EQ(vdp.address(), 0x0123);
    EXPECT_EQ(vdp.frame_count(), 1u);
}

TEST(VdpStatus, ADataAccessAlsoResetsTheLatch)
{
    Vdp vdp;
    vdp.write_control(0x34, 0, 0);
    vdp.write_data(0x00, 0, 0);
    vdp.write_control(0x34, 0, 0);
    vdp.write_control(0x52, 0, 0);
    EXPECT_EQ(vdp.address(), 0x1234);
}

TEST(VdpPalette, V9938TakesTwoBytesPerColourFromTheIndexInRegister16)
{
    Vdp vdp(true);
    EXPECT_EQ(vdp.palette()[2].green, 6);  // the MSX2 power-on palette
    vdp.write_control(0x02, 0, 0);
    vdp.write_control(0x90, 0, 0);
    for (int byte : {0x73, 0x05, 0x12, 0x04})
        vdp.write_palette(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(vdp.palette()[2].red, 7);
    EXPECT_EQ(vdp.palette()[2].blue, 3);
    EXPECT_EQ(vdp.palette()[2].green, 5);
    EXPECT_EQ(vdp.palette()[3].red, 1);
    EXPECT_EQ(vdp.palette()[3].blue, 2);
    EXPECT_EQ(vdp.palette()[3].green, 4);
    EXPECT_EQ(vdp.reg(16), 4);

    Vdp tms;
    tms.write_palette(0x77);
    tms.write_palette(0x07);
    EXPECT_EQ(tms.palette()[0].red, 0);  // a TMS9918 has no palette port
}

TEST(VdpTiming, RecordsEveryVramAccessLessThan29TStatesAfterThePreviousOne)
{
    Vdp vdp;
    set_write_address(vdp, 0x0000, 0);
    vdp.write_data(0, 1000, 0x4000);  // the first access has nothing before it
    vdp.write_data(0, 1029, 0x4001);  // 29: fine
    vdp.write_data(0, 1057, 0x4002);  // 28: too fast
    vdp.read_data(1070, 0x4003);      // 13: too fast
    vdp.write_control(0x00, 1071, 0x4004);
    vdp.write_control(0x00, 1072, 0x4004);  // a read address fetches a byte: 2 after the last
    vdp.write_control(0x00, 1200, 0x4005);
    vdp.write_control(0x40, 1201, 0x4005);  // a write address fetches nothing ...
    vdp.write_data(0, 1229, 0x4006);        // ... but takes an access slot: 28 after it is too fast
    vdp.write_data(0, 1258, 0x4007);        // 29: fine
    vdp.write_control(0x00, 1300, 0x4008);
    vdp.write_control(0x40, 1301, 0x4008);  // 43 after the last access: a set-up is no access itself
    vdp.write_data(0, 1330, 0x4009);        // 29 after the set-up: fine
    ASSERT_EQ(vdp.too_fast_count(), 4u);
    ASSERT_EQ(vdp.too_fast_log().size(), 4u);
    EXPECT_EQ(vdp.too_fast_log()[0].clock, 1057u);
    EXPECT_EQ(vdp.too_fast_log()[0].gap, 28u);
    EXPECT_EQ(vdp.too_fast_log()[0].pc, 0x4002);
    EXPECT_EQ(vdp.too_fast_log()[1].pc, 0x4003);
    EXPECT_EQ(vdp.too_fast_log()[2].gap, 2u);
    EXPECT_EQ(vdp.too_fast_log()[3].gap, 28u);
    EXPECT_EQ(vdp.too_fast_log()[3].pc, 0x4006);
    vdp.clear_too_fast_log();
    EXPECT_EQ(vdp.too_fast_count(), 0u);
}

// A cartridge that reads and writes VRAM once too soon and once in time
// after each kind of address set-up: exactly the early accesses are flagged.
TEST(VdpTiming, FlagsADataAccessTooSoonAfterAReadOrWriteAddressSetUp)
{
    namespace early = early_access::symbols;
    MachineConfig config;
    config.cartridge = make_cartridge(early_access::bytes, 0x8000);
    Machine machine(config);
    ASSERT_TRUE(machine.boot());
    machine.vdp().clear_too_fast_log();
    ASSERT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(early::done), 10000));
    ASSERT_EQ(machine.vdp().too_fast_count(), 2u);
    const std::vector<TooFastAccess>& log = machine.vdp().too_fast_log();
    EXPECT_EQ(log[0].pc, early::early_read);
    EXPECT_LT(log[0].gap, Vdp::min_access_gap);
    EXPECT_EQ(log[1].pc, early::early_write);
    EXPECT_LT(log[1].gap, Vdp::min_access_gap);
}

}  // namespace
