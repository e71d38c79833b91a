// The T-states of every path of make's engine, whose records list their
// changed blocks: measured on the machine with its frame interrupt switched
// off, as the standard engine's are in timing_test.cpp. A record costs the
// cycle's fixed part, the refill steps, one figure per changed block and
// one per run of bytes and per period of each; what is left as it is costs
// nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_run.h"
#include "engine_timing.h"

namespace {

struct MakeTimingCase {
    const char* name;
    RomType type;
    int hz;
    bool vdp_wait;
    bool force_unpadded;
    bool padded;      // the code that ends up playing
    int block;        // T-states of a block on this machine
    int first_block;  // from the cycle's start and refill to the first block's sample
    int sound_wrap;
    int within_block, between_blocks;  // sample spacings of a changed block
    int shortest_spacing, longest_spacing;
    int run_period, run_across;  // a run's sample spacings: within it, and into the next run
    int into_runs;               // from the last block's second sample to the first run's first
};

// Records of no block, one block and a few, then whole pictures until the
// frame stream has crossed 0x8000 and the sound starts just below a bank
// boundary (so that it wraps early); the last record waits. Each record
// asks for its own refill steps, 1 to 60.
Clip make_timing_clip(RomType type)
{
    // Runs go outside the picture area: into the patterns of the top rows
    // and the colours of the bottom ones.
    Clip clip = path_timing_clip(type, EngineVariant::make, 60,
                                 {{{}, 0},
                                  {{63}, 0},
                                  {{1, 3, 4, 7, 8, 15, 16, 40, 63}, 0},
                                  {{}, 0, 0, {{0x0000, 1}}},
                                  {{}, 0, 0, {{0x0100, 2}, {0x3000, 40}, {0x0400, 1}}},
                                  {{2, 9}, 0, 0, {{0x0200, 7}, {0x3400, 3}}}});
    for (std::size_t f = 0; f < clip.frames.size(); ++f)
        clip.frames[f].refill = static_cast<int>(1 + f * 7 % 60);
    return clip;
}

class MakePathTiming : public testing::TestWithParam<MakeTimingCase> {};

TEST_P(MakePathTiming, EveryPathTakesItsFigure)
{
    const MakeTimingCase& c = GetParam();
    // Where this machine keeps the builder's figures, the table says so.
    if (c.block == make_block_tstates) {
        EXPECT_EQ(c.run_period, make_run_period_tstates);
        EXPECT_EQ(c.run_across, make_run_tstates);
    }
    const Clip clip = make_timing_clip(c.type);
    Machine machine(machine_config(clip, MsxGeneration::msx1, c.hz, c.vdp_wait));
    ASSERT_TRUE(start_for_timing(machine, clip.type, c.force_unpadded));
    const PlayingCode code = playing_code(machine, clip.type);
    EXPECT_EQ(code.variant, EngineVariant::make);
    EXPECT_EQ(code.padded, c.padded);
    const std::uint64_t waiting = 300 * 509;
    std::uint64_t total = waiting;
    const auto runs_tstates = [&](const ClipFrame& frame) {
        std::uint64_t t = 0;
        for (const ClipRun& run : frame.runs)
            t += static_cast<std::uint64_t>(c.run_across + c.run_period * run.m);
        return t;
    };
    const auto runs_samples = [](const ClipFrame& frame) {
        std::uint64_t n = 0;
        for (const ClipRun& run : frame.runs) n += static_cast<std::uint64_t>(run.m + 1);
        return n;
    };
    for (const ClipFrame& frame : clip.frames)
        total += make_cycle_fixed_tstates + 1018 * static_cast<std::uint64_t>(frame.refill) +
                 static_cast<std::uint64_t>(c.block) * frame.changed.size() + runs_tstates(frame) + 100;
    // A cycle refills after its wait: the last record, whose tick never
    // comes, has none.
    const std::vector<CycleStart> cycles = run_recording_cycles(machine, clip.type, total);
    ASSERT_EQ(cycles.size(), clip.frames.size() - 1);

    // PSG set-up is over: every write is a sample now.
    const std::vector<Sample> samples = every_sample(machine.psg());
    ASSERT_FALSE(samples.empty());
    // On every path the volumes wait in registers: B and C follow A 31 and
    // 62 T-states later (the converter's model counts the same from the
    // sample routine's bytes).
    const std::vector<PsgWrite>& log = machine.psg().log();
    for (std::size_t k = 0; k + 2 < log.size(); k += 3) {
        ASSERT_EQ(log[k].reg, psg_register::volume_a) << "write " << k;
        ASSERT_EQ(log[k + 1].clock - log[k].clock, 31u) << "write " << k;
        ASSERT_EQ(log[k + 2].clock - log[k].clock, 62u) << "write " << k;
    }

    int sound_wraps = 0, frame_wraps = 0;
    std::size_t first = 0;
    for (std::size_t f = 0; f + 1 < cycles.size(); ++f) {
        SCOPED_TRACE("frame cycle " + std::to_string(f));
        const auto blocks = static_cast<std::uint64_t>(clip.frames[f].changed.size());
        const auto buffer_units = static_cast<std::uint64_t>(clip.frames[f].refill);
        const int sound_wrap = cycles[f + 1].sound_window_bank - cycles[f].sound_window_bank;
        const int frame_wrap = cycles[f + 1].frame_bank - cycles[f].frame_bank;
        sound_wraps += sound_wrap;
        frame_wraps += frame_wrap;
        const std::uint64_t cycle = cycles[f + 1].clock - cycles[f].clock;
        const ClipFrame& frame = clip.frames[f];
        EXPECT_EQ(cycle - 1018 * buffer_units - static_cast<std::uint64_t>(c.block) * blocks - runs_tstates(frame) -
                      static_cast<std::uint64_t>(c.sound_wrap * sound_wrap + 20 * frame_wrap),
                  static_cast<std::uint64_t>(make_cycle_fixed_tstates));

        std::size_t end = first;
        while (end < samples.size() && samples[end].clock < cycles[f + 1].clock)
            ++end;
        ASSERT_EQ(end - first, 5 + 2 * buffer_units + 2 * blocks + runs_samples(frame));
        const auto at = [&](std::size_t i) { return samples[first + i].clock; };
        // Where the first block's pattern goes out, from the cycle's start:
        // the paced block choice plans with it.
        if (blocks > 0) {
            EXPECT_EQ(at(2 * buffer_units + 3) - cycles[f].clock,
                      static_cast<std::uint64_t>(1018 * buffer_units + c.first_block + c.sound_wrap * sound_wrap));
        }
        for (std::uint64_t b = 0; b < blocks; ++b) {
            const std::size_t s = 2 * buffer_units + 3 + 2 * b;
            EXPECT_EQ(at(s + 1) - at(s), static_cast<std::uint64_t>(c.within_block)) << "block " << b;
            if (b + 1 < blocks) {
                EXPECT_EQ(at(s + 2) - at(s + 1), static_cast<std::uint64_t>(c.between_blocks)) << "block " << b;
            }
        }
        std::size_t s = 2 * buffer_units + 3 + 2 * blocks;
        for (std::size_t r = 0; r < frame.runs.size(); ++r) {
            if (r == 0 && blocks > 0) {
                EXPECT_EQ(at(s) - at(s - 1), static_cast<std::uint64_t>(c.into_runs));
            }
            for (int k = 0; k < frame.runs[r].m; ++k, ++s)
                EXPECT_EQ(at(s + 1) - at(s), static_cast<std::uint64_t>(c.run_period)) << "run " << r << " period " << k;
            if (r + 1 < frame.runs.size()) {
                EXPECT_EQ(at(s + 1) - at(s), static_cast<std::uint64_t>(c.run_across)) << "run " << r;
            }
            ++s;
        }
        first = end;
    }
    EXPECT_GT(sound_wraps, 0);
    EXPECT_GT(frame_wraps, 0);

    // The last cycle draws its one block and waits.
    const auto last_refill = static_cast<std::size_t>(clip.frames[cycles.size() - 1].refill);
    expect_waiting_and_spacings(machine, samples, first + 2 * last_refill + 6,
                                static_cast<std::uint64_t>(c.shortest_spacing),
                                static_cast<std::uint64_t>(c.longest_spacing));
}

INSTANTIATE_TEST_SUITE_P(
    Machines, MakePathTiming,
    testing::Values(
        MakeTimingCase{"padded_16k", RomType::k16, 60, false, false, true, 1031, 1677, 34, 510, 521, 490, 533, 514, 533, 533},
        MakeTimingCase{"unpadded_16k", RomType::k16, 60, false, true, false, 1011, 1677, 34, 500, 511, 490, 529, 503, 523, 523},
        MakeTimingCase{"unpadded_16k_vdp_wait", RomType::k16, 60, true, false, false, 1031, 1678, 34, 511, 520, 490,
                       533, 514, 533, 533},
        // At 50 Hz the wait state keeps the unpadded code, with the 60 Hz
        // figures.
        MakeTimingCase{"unpadded_16k_50hz_vdp_wait", RomType::k16, 50, true, false, false, 1031, 1678, 34, 511, 520,
                       490, 533, 514, 533, 533},
        MakeTimingCase{"padded_16k_50hz", RomType::k16, 50, false, false, true, 1031, 1677, 34, 510, 521, 490, 533, 514, 533, 533},
        // The 8K types' shorter sound wrap is made up for before the drawing.
        MakeTimingCase{"padded_8k", RomType::k8, 60, false, false, true, 1031, 1687, 24, 510, 521, 489, 533, 514, 533, 533},
        MakeTimingCase{"padded_8k_kon", RomType::k8_kon, 60, false, false, true, 1031, 1687, 24, 510, 521, 489,
                       533, 514, 533, 533}),
    [](const testing::TestParamInfo<MakeTimingCase>& param) { return std::string(param.param.name); });

// Every record's blocks reach VRAM whole, wherever they are in the area
// and however many there are, the window wraps included, and whether its
// runs come after its blocks or before them.
TEST(MakePathTiming, EveryListedBlockReachesTheScreen)
{
    for (const RomType type : {RomType::k16, RomType::k8, RomType::k8_kon}) {
        Clip clip = make_timing_clip(type);
        for (ClipFrame& frame : clip.frames)
            frame.duration = 0;  // back to back, interrupts and all
        clip.frames.back().runs_first = true;
        Machine machine(machine_config(clip));
        ASSERT_TRUE(run_to_playback(machine, clip.type));
        const PictureCheck check = run_checking_pictures(machine, clip, 4 * msx_clock_hz);
        EXPECT_GE(check.drawn, static_cast<int>(clip.frames.size()) - 1) << static_cast<int>(type);
        EXPECT_EQ(check.wrong_pictures, 0) << static_cast<int>(type);
    }
}

}  // namespace

