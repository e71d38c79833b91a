// make's engine: the standard engine's playback, with ticks that keep 1/60 s
// on a 50 Hz machine and interrupts that cost as many T-states a second at
// 50 Hz as at 60 Hz, so that one sound stream keeps its pace on both.
#include <gtest/gtest.h>

#include <cstdlib>

#include "clip_cartridge.h"
#include "engine_run.h"
#include "make_engine_16k.h"

namespace {

// Records that change nothing and last 255 ticks, so the engine waits in its
// 509 T-state loop all but a frame cycle in 255 ticks, and sound for longer
// than the run.
Clip waiting_clip(RomType type, EngineVariant engine)
{
    Clip clip;
    clip.type = type;
    clip.engine = engine;
    clip.rom_size = 262144;
    for (int i = 0; i < 200; ++i) clip.frames.push_back({{}, 255});
    clip.sound = test_sound(200000);
    return clip;
}

struct Pace {
    double ticks = 0.0;    // counted by the engine
    double samples = 0.0;  // sent
    double tstates = 0.0;  // over which they were counted
};

// Ten seconds of the clip's playback on an MSX1 at hz.
Pace ten_seconds(const Clip& clip, int hz)
{
    Machine machine(machine_config(clip, MsxGeneration::msx1, hz));
    EXPECT_TRUE(run_to_playback(machine, clip.type));
    machine.run_for(msx_clock_hz);  // the start over
    machine.psg().clear_log();
    const std::uint64_t frame = hz == 50 ? frame_tstates_50hz : frame_tstates_60hz;
    Pace pace;
    std::uint8_t last = machine.read_ram(make_engine_16k::symbols::tick_count);
    const std::uint64_t start = machine.clock();
    const std::uint64_t end = start + 10 * msx_clock_hz;
    while (machine.clock() < end) {
        machine.run_for(frame / 4);
        const std::uint8_t now = machine.read_ram(make_engine_16k::symbols::tick_count);
        pace.ticks += static_cast<std::uint8_t>(now - last);
        last = now;
        for (const PsgWrite& write : machine.psg().log()) pace.samples += write.reg == psg_register::volume_a ? 1 : 0;
        machine.psg().clear_log();
    }
    pace.tstates = static_cast<double>(machine.clock() - start);
    return pace;
}

TEST(MakeEngine, KeepsSixtyTicksAndOneSampleRateAtFiftyAndSixtyHertz)
{
    for (const RomType type : {RomType::k16, RomType::k8, RomType::k8_kon}) {
        const Pace sixty = ten_seconds(waiting_clip(type, EngineVariant::make), 60);
        const Pace fifty = ten_seconds(waiting_clip(type, EngineVariant::make), 50);
        // 3579545 / 59736 ticks a second on both.
        EXPECT_NEAR(sixty.ticks, 599.2, 1.0) << static_cast<int>(type);
        // Each interrupt holds the waiting engine back as long as the builder reckons.
        EXPECT_NEAR((sixty.tstates - sample_period_tstates * sixty.samples) / sixty.ticks,
                    make_engine_interrupt_tstates, 3.0)
            << static_cast<int>(type);
        EXPECT_NEAR(fifty.ticks, 599.2, 1.0) << static_cast<int>(type);
        // The same sound rate, within about one pass of the hook's pad
        // (18 T-states an interrupt, 0.025 %).
        EXPECT_NEAR(fifty.samples / sixty.samples, 1.0, 0.0004) << static_cast<int>(type);
    }
}

// What make's engine mends: the standard one counts 50 ticks a second at
// 50 Hz, and its fewer interrupts let the sound run faster there.
TEST(MakeEngine, TheStandardEngineFollowsTheFrameRate)
{
    const Pace sixty = ten_seconds(waiting_clip(RomType::k16, EngineVariant::standard), 60);
    const Pace fifty = ten_seconds(waiting_clip(RomType::k16, EngineVariant::standard), 50);
    EXPECT_NEAR(fifty.ticks, 501.6, 1.0);
    EXPECT_GT(fifty.samples / sixty.samples, 1.0005);
}

}  // namespace

namespace {

// Records due a tick apart that each take about three ticks to draw: the
// engine falls behind by more than its 8-bit tick count holds.
TEST(MakeEngine, RecordsFarBehindTheirTicksStillPlayInOrder)
{
    for (const EngineVariant engine : {EngineVariant::standard, EngineVariant::make}) {
        Clip clip;
        clip.engine = engine;
        clip.rom_size = 8 * 131072;
        std::vector<int> all(static_cast<std::size_t>(clip.columns * clip.rows));
        for (std::size_t b = 0; b < all.size(); ++b) all[b] = static_cast<int>(b);
        for (int i = 0; i < 120; ++i) clip.frames.push_back({all, 1});
        clip.sound = test_sound(200000);
        Machine machine(machine_config(clip));
        ASSERT_TRUE(run_to_playback(machine, clip.type));
        const std::vector<EngineEvent> events = run_recording_events(machine, clip.type, 30 * msx_clock_hz);
        std::vector<EngineEvent> draws;
        for (const EngineEvent& e : events)
            if (e.kind == EngineEvent::draw_frame) draws.push_back(e);
        ASSERT_EQ(draws.size(), clip.frames.size()) << static_cast<int>(engine);
        for (std::size_t k = 1; k < draws.size(); ++k) {
            EXPECT_EQ(draws[k].frames_left + 1, draws[k - 1].frames_left) << k;
            // Back to back: never a wait for the tick count to come round.
            EXPECT_LT(draws[k].clock - draws[k - 1].clock, 5 * frame_tstates_60hz) << k;
        }
        const auto behind = static_cast<double>(draws.back().clock - draws.front().clock) / frame_tstates_60hz -
                            static_cast<double>(draws.size() - 1);
        EXPECT_GT(behind, 256.0) << "the clip must fall further behind than the tick count holds";
    }
}

}  // namespace

namespace {

// A 50 Hz machine whose every VDP access costs a wait state: the standard
// engine takes it for one without and plays the padded form, whose changed
// blocks then take 1031 T-states; make's engine tells the two apart at
// 50 Hz too and plays the unpadded form, which keeps the 1011 the sound's
// timing counts on.
TEST(MakeEngine, PicksTheFormThatKeepsTheFiguresAtFiftyHertz)
{
    const struct {
        EngineVariant engine;
        int hz;
        bool vdp_wait;
        bool padded;
    } cases[] = {
        {EngineVariant::standard, 50, true, true},  {EngineVariant::make, 50, true, false},
        {EngineVariant::make, 50, false, true},     {EngineVariant::make, 60, true, false},
        {EngineVariant::make, 60, false, true},
    };
    for (const auto& c : cases) {
        Clip clip = waiting_clip(RomType::k16, c.engine);
        Machine machine(machine_config(clip, MsxGeneration::msx1, c.hz, c.vdp_wait));
        ASSERT_TRUE(run_to_playback(machine, clip.type));
        EXPECT_EQ(playing_padded(machine, clip.type), c.padded)
            << static_cast<int>(c.engine) << " " << c.hz << " Hz, wait " << c.vdp_wait;
    }
}

}  // namespace
