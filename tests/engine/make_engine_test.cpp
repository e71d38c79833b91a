// make's engine: the standard engine's playback, with ticks that keep 1/60 s
// on a 50 Hz machine and interrupts that cost as many T-states a second at
// 50 Hz as at 60 Hz, so that one sound stream keeps its pace on both.
#include <gtest/gtest.h>

#include <algorithm>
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
    clip.rom_size = 1048576;
    for (int i = 0; i < 200; ++i) clip.frames.push_back({{}, 255});
    clip.sound = test_sound(500000);
    return clip;
}

// make's engine playing records that change nothing, 5 ticks each, and
// again after a pause of that many ticks.
Clip repeating_clip(int records, int repeat_ticks, std::size_t sound_bytes)
{
    Clip clip;
    clip.engine = EngineVariant::make;
    for (int i = 0; i < records; ++i) clip.frames.push_back({{}, 5});
    clip.repeat_ticks = repeat_ticks;
    clip.sound = test_sound(sound_bytes);
    return clip;
}

struct Pace {
    double ticks = 0.0;    // counted by the engine
    double samples = 0.0;  // sent
    double tstates = 0.0;  // over which they were counted
};

// Seconds of the clip's playback on an MSX1 at hz.
Pace play_for(const Clip& clip, int hz, int seconds)
{
    Machine machine(machine_config(clip, MsxGeneration::msx1, hz));
    EXPECT_TRUE(run_to_playback(machine, clip.type));
    machine.run_for(msx_clock_hz);  // the start over
    machine.psg().clear_log();
    const std::uint64_t frame = hz == 50 ? frame_tstates_50hz : frame_tstates_60hz;
    Pace pace;
    std::uint8_t last = machine.read_ram(make_engine_16k::symbols::tick_count);
    const std::uint64_t start = machine.clock();
    const std::uint64_t end = start + static_cast<std::uint64_t>(seconds) * msx_clock_hz;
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
        // A minute, so that a sample more or less is 2 parts in a million.
        const Pace sixty = play_for(waiting_clip(type, EngineVariant::make), 60, 60);
        const Pace fifty = play_for(waiting_clip(type, EngineVariant::make), 50, 60);
        // 3579545 / 59736 ticks a second on both.
        EXPECT_NEAR(sixty.ticks, 3595.3, 1.0) << static_cast<int>(type);
        // Each interrupt takes one sample period and sends that sample
        // itself: the ticks add no time beyond their samples.
        EXPECT_NEAR((sixty.tstates - sample_period_tstates * sixty.samples) / sixty.ticks,
                    make_engine_interrupt_tstates - sample_period_tstates, 1.0)
            << static_cast<int>(type);
        EXPECT_NEAR(fifty.ticks, 3595.3, 1.5) << static_cast<int>(type);
        // The same sound rate, within 10 parts in a million (36 ms an hour;
        // one pass of the hook's pad, 18 T-states an interrupt, is 250).
        EXPECT_NEAR((fifty.samples / fifty.tstates) / (sixty.samples / sixty.tstates), 1.0, 0.00001)
            << static_cast<int>(type);
    }
}

// make's tick hook sends the next sample itself, where the interrupted path
// would have sent it: through every tick the samples keep the spacings of the
// frame cycle's own paths (509 while the engine waits, 487 to 537 elsewhere;
// a refill's window comes 9 T-states early or late), where the old hook held
// one sample back by 191 T-states sixty times a second. Its samples count
// as the others: one a tick, a 50 Hz interrupt that counts two ticks sends two.
TEST(MakeEngine, TheTickHookSendsTheNextSampleInStep)
{
    for (const int hz : {60, 50}) {
        Machine machine(machine_config(waiting_clip(RomType::k16, EngineVariant::make), MsxGeneration::msx1, hz));
        ASSERT_TRUE(run_to_playback(machine, RomType::k16));
        machine.psg().clear_log();
        const std::uint8_t ticks_before = machine.read_ram(make_engine_16k::symbols::tick_count);
        machine.run_for(3 * frame_tstates_60hz * 70);  // 3.5 s
        const auto ticks = static_cast<std::uint8_t>(machine.read_ram(make_engine_16k::symbols::tick_count) -
                                                     ticks_before);
        std::vector<std::uint64_t> sends;
        for (const PsgWrite& write : machine.psg().log())
            if (write.reg == psg_register::volume_a) sends.push_back(write.clock);
        ASSERT_GT(sends.size(), 20000u) << hz;
        for (std::size_t k = 1; k < sends.size(); ++k) {
            EXPECT_GE(sends[k] - sends[k - 1], 487u) << hz << " Hz, sample " << k;
            ASSERT_LE(sends[k] - sends[k - 1], 537u) << hz << " Hz, sample " << k;
        }
        // Every T-state of the run in sample periods: nothing held back.
        const double periods = static_cast<double>(sends.back() - sends.front()) / sample_period_tstates;
        EXPECT_NEAR(periods, static_cast<double>(sends.size() - 1), 1.0) << hz << " Hz, " << +ticks << " ticks";
    }
}

// At the clip's end the sound stops: the hook counts the ticks of a repeat
// pause, but sends no sample.
TEST(MakeEngine, TheTickHookSendsNothingAfterTheClip)
{
    for (const int hz : {60, 50}) {
        const Clip clip = repeating_clip(4, 200, 20000);
        Machine machine(machine_config(clip, MsxGeneration::msx1, hz));
        ASSERT_TRUE(run_to_playback(machine, clip.type));
        machine.run_for(msx_clock_hz / 2);  // the clip's 20 ticks over
        const std::uint8_t ticks = machine.read_ram(make_engine_16k::symbols::tick_count);
        machine.psg().clear_log();
        machine.run_for(msx_clock_hz);  // within the pause
        EXPECT_TRUE(machine.psg().log().empty()) << hz << " Hz: " << machine.psg().log().size() << " writes";
        EXPECT_GT(static_cast<std::uint8_t>(machine.read_ram(make_engine_16k::symbols::tick_count) - ticks), 50)
            << hz << " Hz: the pause's ticks are counted";
    }
}

// What make's engine mends: the standard one counts 50 ticks a second at
// 50 Hz, and its fewer interrupts let the sound run faster there.
TEST(MakeEngine, TheStandardEngineFollowsTheFrameRate)
{
    const Pace sixty = play_for(waiting_clip(RomType::k16, EngineVariant::standard), 60, 10);
    const Pace fifty = play_for(waiting_clip(RomType::k16, EngineVariant::standard), 50, 10);
    EXPECT_NEAR(fifty.ticks, 501.6, 1.0);
    EXPECT_GT(fifty.samples / sixty.samples, 1.0005);
}

// Where each record begins against its tick, in ticks: a clip of records
// that change nothing, 5 ticks each, played twice at hz. Tick 1 begins with
// the frame whose interrupt is the first after each pass's start, and the
// machine's frames begin at multiples of their length.
std::vector<double> record_starts_against_their_ticks(int hz)
{
    const Clip clip = repeating_clip(30, 10, 40000);
    Machine machine(machine_config(clip, MsxGeneration::msx1, hz));
    EXPECT_TRUE(machine.boot() && machine.run_until_pc(make_engine_16k::symbols::playback_start, 2 * msx_clock_hz));
    const std::uint64_t frame = hz == 50 ? frame_tstates_50hz : frame_tstates_60hz;
    std::vector<double> against;
    double tick_one = -1.0;  // T-state at which the pass's tick 1 began
    bool first_record = true;
    for (const EngineEvent& e : run_recording_events(machine, clip.type, 7 * msx_clock_hz)) {
        if (e.kind == EngineEvent::restart) tick_one = -1.0;
        if (e.kind == EngineEvent::interrupt && tick_one < 0.0) {
            tick_one = static_cast<double>(e.clock / frame * frame);
            first_record = true;
        }
        if (e.kind != EngineEvent::frame_cycle || tick_one < 0.0) continue;
        // The first record begins as the clock starts.
        if (!first_record)
            against.push_back(1.0 + (static_cast<double>(e.clock) - tick_one) / frame_tstates_60hz -
                              static_cast<std::uint8_t>(e.frame_start_tick + e.current_duration));
        first_record = false;
    }
    return against;
}

// make's clock starts with a frame, so that at 60 Hz every record begins at
// one moment of its tick on every pass of the clip, whatever start-up took;
// at 50 Hz, whose interrupts come 1.19 ticks apart, a record begins up to
// 0.6 of a tick before or after that moment, as often early as late.
TEST(MakeEngine, BeginsEachRecordAtOneMomentOfItsTick)
{
    const std::vector<double> sixty = record_starts_against_their_ticks(60);
    const std::vector<double> fifty = record_starts_against_their_ticks(50);
    ASSERT_GE(sixty.size(), 50u);
    ASSERT_GE(fifty.size(), 50u);
    const auto [low, high] = std::minmax_element(sixty.begin(), sixty.end());
    // The wait tests the count once a sample period.
    EXPECT_LT(*high - *low, 0.01);
    double mean = 0.0;
    for (const double t : fifty) {
        EXPECT_NEAR(t, *low, 0.61);
        mean += t / static_cast<double>(fifty.size());
    }
    EXPECT_NEAR(mean, *low, 0.1);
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
