// The engine where the machine puts things elsewhere: the cartridge in a
// sub-slot of an expanded slot (the engine must pass the full slot ID to
// ENASLT) and the VDP at another port base (the engine must take every VDP
// port from the BIOS bytes 0x0006 and 0x0007). The clip must play as it
// does on the usual machine.
#include <gtest/gtest.h>

#include "engine_run.h"

namespace {

constexpr std::uint16_t enaslt = 0x0024;

// Records with a varied number of changed blocks and short durations.
Clip short_clip(RomType type)
{
    Clip clip;
    clip.type = type;
    clip.columns = 16;
    clip.rows = 12;
    std::uint32_t state = 7;
    for (int f = 0; f < 24; ++f) {
        ClipFrame frame;
        frame.duration = static_cast<std::uint8_t>(1 + f % 3);
        for (int block = 0; block < 192; ++block) {
            state = state * 1103515245 + 12345;
            if ((state >> 16) % (1 + f % 4) == 0)
                frame.changed.push_back(block);
        }
        clip.frames.push_back(frame);
    }
    clip.sound = test_sound(60000);
    clip.palette_on = true;
    for (int i = 0; i < 30; i += 2) {
        clip.palette[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i / 2 % 8) * 16 + (7 - i / 2 % 8));
        clip.palette[static_cast<std::size_t>(i + 1)] = static_cast<std::uint8_t>(i / 2 % 8);
    }
    return clip;
}

struct Placement {
    const char* name;
    RomType type;
    MsxGeneration generation;
    SlotId slot;
    std::uint8_t vdp_port;
    std::uint8_t slot_id;  // what the engine must pass to ENASLT
};

class EnginePlacedElsewhere : public ::testing::TestWithParam<Placement> {};

TEST_P(EnginePlacedElsewhere, FindsItsSlotAndPortsAndPlaysTheClip)
{
    const Placement& param = GetParam();
    const Clip clip = short_clip(param.type);
    MachineConfig config = machine_config(clip, param.generation);
    config.cartridge_slot = param.slot;
    config.vdp_port = param.vdp_port;
    Machine machine(config);

    int stray_port_writes = 0;  // to a port that is neither the VDP's, the PSG's nor the slots'
    machine.on_port_write([&](const PortWrite& write) {
        const bool vdp = write.port >= param.vdp_port && write.port < param.vdp_port + 4;
        if (!vdp && write.port != 0xA0 && write.port != 0xA1 && write.port != 0xA8)
            ++stray_port_writes;
    });
    ASSERT_TRUE(machine.boot());
    std::vector<std::pair<std::uint8_t, std::uint8_t>> enaslt_calls;  // A, H
    machine.watch_pc(enaslt);
    machine.on_pc_hit([&](const PcHit&) {
        const CpuRegisters r = machine.registers();
        enaslt_calls.emplace_back(static_cast<std::uint8_t>(r.af >> 8), static_cast<std::uint8_t>(r.hl >> 8));
    });
    ASSERT_TRUE(machine.run_until_pc(engine_addresses(clip.type, true).frame_cycle, 2 * msx_clock_hz));
    machine.on_pc_hit(nullptr);
    machine.unwatch_all();

    ASSERT_EQ(enaslt_calls.size(), 1u);
    EXPECT_EQ(enaslt_calls[0].first, param.slot_id);
    EXPECT_EQ(enaslt_calls[0].second, 0x80);
    EXPECT_EQ(machine.slot_of_page(1), param.slot);
    EXPECT_EQ(machine.slot_of_page(2), param.slot);
    EXPECT_TRUE(playing_padded(machine, clip.type));  // the calibration counted through the moved ports
    if (param.generation != MsxGeneration::msx1) {
        const auto& palette = machine.vdp().palette();
        for (int i = 1; i < 16; ++i) {
            const std::size_t at = static_cast<std::size_t>(2 * (i - 1));
            EXPECT_EQ(palette[static_cast<std::size_t>(i)].red, clip.palette[at] >> 4) << "colour " << i;
            EXPECT_EQ(palette[static_cast<std::size_t>(i)].green, clip.palette[at + 1]) << "colour " << i;
        }
    }

    const std::uint64_t interrupts_before = machine.interrupts_taken();
    const PictureCheck check = run_checking_pictures(machine, clip, 2 * msx_clock_hz);
    EXPECT_EQ(check.drawn, static_cast<int>(clip.frames.size()));
    EXPECT_EQ(check.wrong_pictures, 0);
    EXPECT_TRUE(shows_record(machine, clip, check.drawn - 1));
    // Each frame interrupt is taken once: the TickHook acknowledged it at the status port.
    const std::uint64_t interrupts = machine.interrupts_taken() - interrupts_before;
    EXPECT_GE(interrupts, 119u);
    EXPECT_LE(interrupts, 121u);

    const std::vector<Sample> samples = played_samples(machine.psg());
    ASSERT_GT(samples.size(), 8000u);  // the 48 ticks of the clip, about 0.8 s
    for (std::size_t n = 0; n < samples.size(); ++n)
        ASSERT_EQ(sound_byte_of(samples[n].a, samples[n].b, samples[n].c), clip.sound[n]) << "sample " << n;
    EXPECT_EQ(machine.vdp().too_fast_count(), 0u);
    EXPECT_EQ(stray_port_writes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, EnginePlacedElsewhere,
    ::testing::Values(Placement{"slot2_1", RomType::k16, MsxGeneration::msx1, {2, 1}, 0x98, 0x86},
                      Placement{"vdp_at_0x88", RomType::k16, MsxGeneration::msx2, {1, -1}, 0x88, 0x01},
                      Placement{"slot2_3_vdp_at_0x88_konami", RomType::k8_kon, MsxGeneration::msx2, {2, 3}, 0x88,
                                0x8E}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
