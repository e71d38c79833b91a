// Start-up on the machines the engine meets: the palette, the turbo R's own
// interrupt entry, the calibration's choice of playback code, and the RAM
// the playback code finds ready.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_16k.h"
#include "engine_run.h"
#include "palette.h"

namespace {

Clip small_clip()
{
    Clip clip;
    clip.columns = 16;  // 128 x 96 pixels
    clip.rows = 12;
    clip.frames = {{{0, 5}, 3}};
    clip.sound = test_sound(4000);
    clip.palette_on = true;
    for (int i = 0; i < 15; ++i) {
        clip.palette[2 * i] = static_cast<std::uint8_t>((i % 8) * 16 + (7 - i % 8));  // red, blue
        clip.palette[2 * i + 1] = static_cast<std::uint8_t>((i + 3) % 8);             // green
    }
    return clip;
}

struct StartCase {
    const char* name;
    MsxGeneration generation;
    int hz;
    bool vdp_wait;
    bool palette_on;
    bool padded;
};

class StartUp : public testing::TestWithParam<StartCase> {};

TEST_P(StartUp, ChoosesItsCodeAndSetsThePalette)
{
    const StartCase& c = GetParam();
    Clip clip = small_clip();
    clip.palette_on = c.palette_on;
    Machine machine(machine_config(clip, c.generation, c.hz, c.vdp_wait));
    ASSERT_TRUE(run_to_playback(machine, clip.type));

    EXPECT_EQ(playing_padded(machine, clip.type), c.padded);
    EXPECT_EQ(machine.vdp().reg(7) & 0x0F, 0);  // black backdrop
    EXPECT_EQ(machine.vdp().too_fast_count(), 0u);

    const auto& palette = machine.vdp().palette();
    EXPECT_EQ(machine.vdp().is_v9938(), c.generation != MsxGeneration::msx1);
    if (c.generation == MsxGeneration::msx1)
        return;  // a TMS9918 has no palette to write
    EXPECT_EQ(palette[0].red, palette_red(msx2_built_in_palette, 0));
    EXPECT_EQ(palette[0].green, palette_green(msx2_built_in_palette, 0));
    EXPECT_EQ(palette[0].blue, palette_blue(msx2_built_in_palette, 0));
    const bool written = c.palette_on && c.generation != MsxGeneration::msx1;
    for (int i = 1; i < 16; ++i) {
        const int red = written ? clip.palette[2 * (i - 1)] >> 4 : palette_red(msx2_built_in_palette, i);
        const int blue = written ? clip.palette[2 * (i - 1)] & 7 : palette_blue(msx2_built_in_palette, i);
        const int green = written ? clip.palette[2 * (i - 1) + 1] : palette_green(msx2_built_in_palette, i);
        EXPECT_EQ(palette[i].red, red) << "colour " << i;
        EXPECT_EQ(palette[i].green, green) << "colour " << i;
        EXPECT_EQ(palette[i].blue, blue) << "colour " << i;
    }

    if (c.generation == MsxGeneration::turbor) {
        EXPECT_EQ(machine.slot_of_page(0).primary, 3);
        EXPECT_EQ(machine.slot_of_page(0).secondary, 0);
        EXPECT_EQ(machine.read_ram(0x0006), 0x98);
        EXPECT_EQ(machine.read_ram(0x0007), 0x98);
        const std::uint8_t entry[] = {0xC3, 0x3B, 0x00, 0xE5, 0xD5, 0xC5, 0xF5, 0xD9, 0x08, 0xE5,
                                      0xD5, 0xC5, 0xF5, 0xFD, 0xE5, 0xDD, 0xE5, 0xCD, 0x9A, 0xFD};
        for (std::uint16_t i = 0; i < sizeof entry; ++i)
            EXPECT_EQ(machine.read_ram(static_cast<std::uint16_t>(0x38 + i)), entry[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Machines, StartUp,
    testing::Values(StartCase{"msx1", MsxGeneration::msx1, 60, false, true, true},
                    StartCase{"msx2_palette", MsxGeneration::msx2, 60, false, true, true},
                    StartCase{"msx2_no_palette", MsxGeneration::msx2, 60, false, false, true},
                    StartCase{"turbor", MsxGeneration::turbor, 60, false, true, true},
                    StartCase{"msx1_50hz", MsxGeneration::msx1, 50, false, false, true},
                    StartCase{"msx1_60hz_vdp_wait", MsxGeneration::msx1, 60, true, false, false},
                    StartCase{"msx2_50hz_vdp_wait", MsxGeneration::msx2, 50, true, false, true}),
    [](const testing::TestParamInfo<StartCase>& param) { return std::string(param.param.name); });

// Every VRAM address the engine sets is followed by its 40 T-states for the
// VDP before the first data access, more than the 29 a TMS9918 needs: in
// the calibration, in ClearColourTable and while drawing. Without the waits
// the colour table's first byte would follow its address 33 T-states later.
TEST(StartUp, LeavesTheVdpItsTimeAfterEveryAddressSetUp)
{
    const Clip clip = small_clip();
    Machine machine(machine_config(clip));
    machine.log_port_writes(true);
    ASSERT_TRUE(run_to_playback(machine, clip.type));
    machine.run_for(4 * frame_tstates_60hz);  // the record is drawn
    const std::uint8_t data = machine.config().vdp_port;
    const auto control = static_cast<std::uint8_t>(data + 1);
    bool second_byte = false;
    bool pending = false;  // an address set, no data access since
    std::uint64_t set_up = 0;
    int set_ups = 0;
    std::uint64_t shortest = ~std::uint64_t{0};
    for (const PortWrite& write : machine.port_writes()) {
        if (write.port == control) {
            // The second byte of a command without bit 7 sets an address;
            // the BIOS's (below 0x4000) are not the engine's.
            if (second_byte && (write.value & 0x80) == 0 && write.pc >= 0x4000) {
                pending = true;
                set_up = write.clock;
            }
            second_byte = !second_byte;
        } else if (write.port == data) {
            second_byte = false;
            if (pending) {
                shortest = std::min(shortest, write.clock - set_up);
                ++set_ups;
                pending = false;
            }
        }
    }
    EXPECT_GE(set_ups, 6);  // calibration, ClearColourTable, two per changed block
    EXPECT_GE(shortest, 40u);
}

TEST(StartUp, LeavesTheRamMapReadyForPlayback)
{
    const Clip clip = small_clip();
    Machine machine(machine_config(clip));
    for (std::uint16_t at = 0xF300; at < 0xF318; ++at)
        machine.write_ram(at, 0xFF);  // so that a variable start-up misses shows
    ASSERT_TRUE(run_to_playback(machine, clip.type));
    namespace s = engine_16k::symbols;

    const std::vector<std::uint8_t>& rom = machine.config().cartridge;
    for (std::uint16_t i = 0; i < 12; ++i)
        EXPECT_EQ(machine.read_ram(static_cast<std::uint16_t>(0xF30B + i)), rom[4 + i]) << i;
    for (std::uint16_t i = 0; i < 768; ++i)
        ASSERT_EQ(machine.read_ram(static_cast<std::uint16_t>(0xFA00 + i)), rom[16 + i]) << i;

    // 128 x 96 pixels centred: 192 entries, rows 6-17, columns 8-23.
    EXPECT_EQ(machine.read_ram(0xF400), 0x40);
    EXPECT_EQ(machine.read_ram(0xF401), 0x46);
    EXPECT_EQ(machine.read_ram(0xF400 + 2 * 191), 0xB8);
    EXPECT_EQ(machine.read_ram(0xF400 + 2 * 191 + 1), 0x51);
    for (int i = 0; i < 192; ++i) {
        const std::uint16_t vram = block_vram_address(clip, i);
        ASSERT_EQ(machine.read_ram(static_cast<std::uint16_t>(0xF400 + 2 * i)), vram & 0xFF) << i;
        ASSERT_EQ(machine.read_ram(static_cast<std::uint16_t>(0xF401 + 2 * i)), 0x40 | vram >> 8) << i;
    }

    // The playback variables at their fixed places, as PlaybackStart sets them.
    const auto word = [&](unsigned address) {
        return machine.read_ram(static_cast<std::uint16_t>(address)) |
               machine.read_ram(static_cast<std::uint16_t>(address + 1)) << 8;
    };
    const struct {
        const char* name;
        std::uint16_t address;
        bool is_word;
        int value;
    } variables[] = {
        {"tick_count", 0xF302, false, 0},          {"frame_start_tick", 0xF303, false, 0},
        {"current_duration", 0xF304, false, 0},    {"frame_bank", 0xF305, false, 0},
        {"frames_left", 0xF306, true, 1},          {"frame_pointer", 0xF308, true, 0x4A56},
        {"sound_window_bank", 0xF30A, false, rom[4]}, {"buffer_select", 0xF317, false, 0},
    };
    for (const auto& v : variables)
        EXPECT_EQ(v.is_word ? word(v.address) : machine.read_ram(v.address), v.value) << v.name;
    EXPECT_EQ(machine.registers().de, 0xE300);  // the read pointer
    EXPECT_EQ(machine.registers().iy, word(0xF30C));  // sound_base := sound_address
    const std::size_t sound = rom[4] * 16384u + word(0xF30C) - 0x4000;
    for (std::uint16_t i = 0; i < 512; ++i)
        ASSERT_EQ(machine.read_ram(static_cast<std::uint16_t>(0xE300 + i)), rom[sound + i]) << i;

    // The three calibration interrupts left their frames on the stack.
    EXPECT_EQ(machine.registers().sp, 0xF338);
    EXPECT_EQ(machine.read_ram(0xFD9A), 0x22);  // the TickHook: LD (nn),HL
    EXPECT_EQ(machine.read_ram(static_cast<std::uint16_t>(s::hook_status_port)), 0x99);
    // Calibration wrote zeros from VRAM 0 on; ClearColourTable the colour table.
    const auto& vram = machine.vdp().vram();
    for (int i = 0; i < 1700; ++i)
        ASSERT_EQ(vram[i], 0) << i;
    for (int i = 0x2000; i < 0x3800; ++i)
        ASSERT_EQ(vram[i], 0) << i;
    // PSG: every tone and noise output off.
    EXPECT_EQ(machine.psg().registers()[7], 0xBF);
}

// The calibration count decides alone: below 1725 the unpadded code, from
// 1725 on the padded one.
TEST(StartUp, ChoosesThePaddedCodeFromACountOf1725On)
{
    const Clip clip = small_clip();
    const EngineAddresses at = engine_addresses(clip.type, true);
    for (const auto& [count, padded] : {std::pair{1724, false}, std::pair{1725, true}}) {
        Machine machine(machine_config(clip));
        ASSERT_TRUE(machine.boot());
        ASSERT_TRUE(machine.run_until_pc(at.calibrated, 2 * msx_clock_hz));
        CpuRegisters registers = machine.registers();
        registers.hl = static_cast<std::uint16_t>(count);
        machine.set_registers(registers);
        ASSERT_TRUE(machine.run_until_pc(at.frame_cycle, msx_clock_hz));
        EXPECT_EQ(playing_padded(machine, clip.type), padded) << "count " << count;
    }
}

// On a turbo R the engine's own interrupt entry at 0x0038 must bring every
// tick to the TickHook: a clip with a repeat pause only restarts if it does.
TEST(StartUp, CountsTicksThroughItsOwnEntryOnATurboR)
{
    Clip clip = small_clip();
    clip.frames = {{{0}, 2}, {{1}, 2}};
    clip.repeat_ticks = 3;
    Machine machine(machine_config(clip, MsxGeneration::turbor));
    ASSERT_TRUE(run_to_playback(machine, clip.type));
    const std::uint64_t before = machine.interrupts_taken();
    const std::vector<EngineEvent> events = run_recording_events(machine, clip.type, msx_clock_hz / 2);
    EXPECT_GE(machine.interrupts_taken() - before, 25u);
    EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                            [](const EngineEvent& e) { return e.kind == EngineEvent::restart; }));
}

// The TickHook counts the tick and changes nothing else but the flags of
// the AF pair the interrupted code was not using: the playback code keeps
// its state in both register sets. make's hook, the interrupt's own entry,
// keeps those flags too; its sound lives in the alternate set, whose DE
// moves on past the sample it sends at each tick and whose B, H and L are
// the sample's own, C the PSG's port.
TEST(StartUp, TickHookKeepsEveryRegisterButTheOtherFlags)
{
    for (const EngineVariant engine : {EngineVariant::standard, EngineVariant::make}) {
        Clip clip = small_clip();
        clip.engine = engine;
        Machine machine(machine_config(clip));
        ASSERT_TRUE(run_to_playback(machine, clip.type));
        const std::uint8_t loop[] = {0xFB, 0x18, 0xFE};  // EI; JR $
        machine.load_ram(0xC000, loop);
        CpuRegisters set = machine.registers();
        set.af = 0x1234, set.bc = 0x2345, set.de = 0x3456, set.hl = 0x4567;
        set.af2 = 0x5678, set.bc2 = 0x6789, set.de2 = 0x789A, set.hl2 = 0x89AB;
        set.ix = 0x9ABC, set.iy = 0xABCD, set.sp = 0xF300, set.pc = 0xC000;
        set.iff1 = set.iff2 = false;
        machine.set_registers(set);
        const std::uint8_t ticks = machine.read_ram(engine_16k::symbols::tick_count);
        const std::uint64_t interrupts = machine.interrupts_taken();
        machine.run_for(3 * frame_tstates_60hz);

        const CpuRegisters after = machine.registers();
        const std::uint64_t taken = machine.interrupts_taken() - interrupts;
        const bool make = engine == EngineVariant::make;
        ASSERT_GE(taken, 3u) << make;
        EXPECT_EQ(machine.read_ram(engine_16k::symbols::tick_count), static_cast<std::uint8_t>(ticks + taken)) << make;
        EXPECT_EQ(after.af, set.af) << make;
        EXPECT_EQ(after.af2 >> (make ? 0 : 8), set.af2 >> (make ? 0 : 8)) << make;
        EXPECT_EQ(after.bc, set.bc) << make;
        EXPECT_EQ(after.de, set.de) << make;
        EXPECT_EQ(after.hl, set.hl) << make;
        if (make) {
            EXPECT_EQ(after.bc2 & 0xFF, set.bc2 & 0xFF);
            EXPECT_EQ(after.de2, static_cast<std::uint16_t>(set.de2 + taken));
        } else {
            EXPECT_EQ(after.bc2, set.bc2);
            EXPECT_EQ(after.de2, set.de2);
            EXPECT_EQ(after.hl2, set.hl2);
        }
        EXPECT_EQ(after.ix, set.ix) << make;
        EXPECT_EQ(after.iy, set.iy) << make;
        EXPECT_EQ(after.sp, set.sp) << make;
        EXPECT_TRUE(after.pc == 0xC001 || after.pc == 0xC002) << make;  // looping in place
    }
}

}  // namespace
