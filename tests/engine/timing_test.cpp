// The T-states of every path of the frame cycle, measured on the machine
// with its frame interrupt switched off (so that no tick lands inside a
// measurement): refill steps, blocks, bitmap byte ends, the rest of the
// cycle, the wrap extras, the wait, and the spacing of all samples.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_16k.h"
#include "frame_timing.h"
#include "engine_run.h"

namespace {

struct TimingCase {
    const char* name;
    RomType type;
    int hz;
    bool vdp_wait;
    bool force_unpadded;
    bool padded;        // the code that ends up playing
    int changed_block;  // T-states of a changed block on this machine
    int sound_wrap;
    int shortest_spacing, longest_spacing;
};

constexpr int buffer_units = 19;
constexpr int bitmap_bytes_64 = 8;  // 64 x 64 pixels: 64 blocks

// Records that exercise every block path, then whole-picture records until
// the sound starts just below a sound bank boundary (so that the sound wraps
// early) and the frame stream has crossed 0x8000; the last record waits.
Clip timing_clip(RomType type)
{
    return path_timing_clip(type, EngineVariant::standard, buffer_units,
                            {{{}, 0}, {{1, 3, 4, 7, 8, 15, 16, 40, 63}, 0}});
}

class PathTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(PathTiming, EveryPathTakesItsFigure)
{
    const TimingCase& c = GetParam();
    const Clip clip = timing_clip(c.type);
    Machine machine(machine_config(clip, MsxGeneration::msx1, c.hz, c.vdp_wait));
    ASSERT_TRUE(start_for_timing(machine, clip.type, c.force_unpadded));
    EXPECT_EQ(playing_padded(machine, clip.type), c.padded);
    // Each cycle draws one record; the last one then waits for ever.
    const std::uint64_t waiting = 300 * 509;
    std::uint64_t total = waiting;
    for (const ClipFrame& frame : clip.frames)
        total += 2486 + 1018 * buffer_units + 4085 * bitmap_bytes_64 +
                 static_cast<std::uint64_t>(c.changed_block - 502) * frame.changed.size() + 100;
    const std::vector<CycleStart> cycles = run_recording_cycles(machine, clip.type, total);
    ASSERT_EQ(cycles.size(), clip.frames.size());
    EXPECT_EQ(machine.interrupts_taken(), cycles.front().interrupts);

    // PSG set-up is over: every write is a sample now.
    const std::vector<Sample> samples = every_sample(machine.psg());
    ASSERT_FALSE(samples.empty());

    int sound_wraps = 0, frame_wraps = 0;
    std::size_t first = 0;
    for (std::size_t f = 0; f + 1 < cycles.size(); ++f) {
        SCOPED_TRACE("frame cycle " + std::to_string(f));
        const ClipFrame& frame = clip.frames[f];
        const int c_blocks = static_cast<int>(frame.changed.size());
        const int sound_wrap = cycles[f + 1].sound_window_bank - cycles[f].sound_window_bank;
        const int frame_wrap = cycles[f + 1].frame_bank - cycles[f].frame_bank;
        sound_wraps += sound_wrap;
        frame_wraps += frame_wrap;
        const std::uint64_t cycle = cycles[f + 1].clock - cycles[f].clock;
        EXPECT_EQ(cycle - 1018 * buffer_units - 4085 * bitmap_bytes_64 -
                      static_cast<std::uint64_t>((c.changed_block - 502) * c_blocks) -
                      static_cast<std::uint64_t>(c.sound_wrap * sound_wrap + 20 * frame_wrap),
                  2486u);

        std::size_t end = first;
        while (end < samples.size() && samples[end].clock < cycles[f + 1].clock)
            ++end;
        ASSERT_EQ(end - first, 5 + 2 * buffer_units + 8 * bitmap_bytes_64 + c_blocks);
        const auto at = [&](std::size_t i) { return samples[first + i].clock; };
        for (int step = 0; step + 1 < buffer_units; ++step)
            EXPECT_EQ(at(3 + 2 * step) - at(1 + 2 * step), 1018u) << "refill step " << step;

        // The blocks: the sample index of each, then the spans between them.
        std::vector<bool> changed(64, false);
        for (int block : frame.changed)
            changed[block] = true;
        std::vector<std::size_t> block_sample(64);
        std::size_t index = 2 * buffer_units + 4;
        for (int block = 0; block < 64; ++block) {
            block_sample[block] = index;
            index += changed[block] ? 2 : 1;
        }
        for (int block = 0; block + 1 < 64; ++block) {
            const std::uint64_t span = at(block_sample[block + 1]) - at(block_sample[block]);
            const bool byte_end = block % 8 == 7;
            if (!changed[block] && !changed[block + 1]) {
                EXPECT_EQ(span, byte_end ? 502u + 69u : 502u) << "block " << block;
            }
            if (block > 0 && changed[block] && !changed[block - 1] && !changed[block + 1] && !byte_end &&
                block % 8 != 0) {
                EXPECT_EQ(at(block_sample[block + 1]) - at(block_sample[block - 1]) - 502,
                          static_cast<std::uint64_t>(c.changed_block))
                    << "block " << block;
            }
        }
        first = end;
    }
    EXPECT_GT(sound_wraps, 0);
    EXPECT_GT(frame_wraps, 0);

    expect_waiting_and_spacings(machine, samples, first + 2 * buffer_units + 2,
                                static_cast<std::uint64_t>(c.shortest_spacing),
                                static_cast<std::uint64_t>(c.longest_spacing));
}

INSTANTIATE_TEST_SUITE_P(
    Machines, PathTiming,
    testing::Values(TimingCase{"padded_16k", RomType::k16, 60, false, false, true, 1011, 34, 487, 577},
                    TimingCase{"unpadded_16k", RomType::k16, 60, false, true, false, 991, 34, 487, 571},
                    TimingCase{"unpadded_16k_vdp_wait", RomType::k16, 60, true, false, false, 1011, 34, 487, 577},
                    // 50 Hz with the wait state: calibration counts about 2032,
                    // above the threshold, so the padded code runs with every
                    // VDP access one T-state longer: 1031 per changed block.
                    TimingCase{"padded_16k_50hz_vdp_wait", RomType::k16, 50, true, false, true, 1031, 34, 487, 587},
                    TimingCase{"padded_8k", RomType::k8, 60, false, false, true, 1011, 24, 487, 577},
                    TimingCase{"padded_8k_kon", RomType::k8_kon, 60, false, false, true, 1011, 24, 487, 577}),
    [](const testing::TestParamInfo<TimingCase>& param) { return std::string(param.param.name); });

// Where in a record the padded code an MSX1 runs at 60 Hz draws each block:
// from the frame cycle's start to the first block's sound sample after the
// refill steps (DrawFrame's own sample comes draw_start_cycles before it),
// per unchanged and per changed block, and after each bitmap byte.
constexpr std::int64_t first_block_after_refills_cycles = 2172;
constexpr std::int64_t draw_start_cycles = 534;
constexpr std::int64_t unchanged_block_cycles = 502;
constexpr std::int64_t changed_block_cycles = 1011;
constexpr std::int64_t bitmap_byte_end_cycles = 69;

TEST(PathTiming, BlocksLandAtTheirFigures)
{
    Clip clip;
    clip.columns = 16;
    clip.rows = 2;
    const std::vector<int> changed_blocks = {1, 2, 5, 7, 8};
    clip.frames = {{changed_blocks, 1}, {{}, 1}};
    clip.sound = test_sound(4000);
    Machine machine(machine_config(clip));
    ASSERT_TRUE(run_to_playback(machine, clip.type));  // at the first frame cycle's start
    ASSERT_TRUE(playing_padded(machine, clip.type));
    const std::uint64_t cycle_start = machine.clock();
    stop_ticks(machine);
    ASSERT_TRUE(machine.run_until_pc(engine_addresses(clip.type, true).draw_frame, 1000000));
    const std::uint64_t draw_frame = machine.clock();
    machine.psg().clear_log();
    machine.run_for(40 * 509);
    std::vector<std::uint64_t> samples;  // DrawFrame's own first, then the blocks'
    for (const auto& write : machine.psg().log())
        if (write.reg == 8 && write.clock > draw_frame) samples.push_back(write.clock);
    ASSERT_GT(samples.size(), 24u);

    std::vector<std::size_t> first_sample(17);  // of each block of the first row, and of the next row
    std::size_t index = 1;
    for (int block = 0; block <= 16; ++block) {
        first_sample[static_cast<std::size_t>(block)] = index;
        index += std::count(changed_blocks.begin(), changed_blocks.end(), block) != 0 ? 2 : 1;
    }
    EXPECT_EQ(samples[first_sample[0]] - cycle_start,
              static_cast<std::uint64_t>(refill_step_cycles * clip.buffer_units + first_block_after_refills_cycles));
    EXPECT_EQ(samples[first_sample[0]] - samples[0], static_cast<std::uint64_t>(draw_start_cycles));
    for (std::size_t block = 0; block < 16; ++block) {
        const bool changed = std::count(changed_blocks.begin(), changed_blocks.end(), block) != 0;
        const std::int64_t expected = (changed ? changed_block_cycles : unchanged_block_cycles) +
                                      (block % 8 == 7 ? bitmap_byte_end_cycles : 0);
        EXPECT_EQ(samples[first_sample[block + 1]] - samples[first_sample[block]], static_cast<std::uint64_t>(expected))
            << "block " << block;
    }
}

TEST(PathTiming, OutputSampleTakes163InlineAnd202AsASubroutine)
{
    Clip clip;
    clip.frames = {{{0}, 1}};
    clip.sound = test_sound(4000);
    Machine machine(machine_config(clip));
    ASSERT_TRUE(run_to_playback(machine, clip.type));
    stop_ticks(machine);
    namespace s = engine_16k::symbols;
    const auto at = [&](unsigned address) {
        EXPECT_TRUE(machine.run_until_pc(static_cast<std::uint16_t>(address), 100000)) << std::hex << address;
        return machine.clock();
    };
    const std::uint64_t call = at(s::padded_sample_call);
    const std::uint64_t body = at(s::padded_output_sample);
    const std::uint64_t sent = at(s::padded_sample_sent);
    const std::uint64_t back = at(s::padded_sample_call + 3);
    EXPECT_EQ(body - call, 18u);
    EXPECT_EQ(sent - body, 163u);
    EXPECT_EQ(back - call, 202u);
}

}  // namespace
