// Whole clips played on the machine, with its frame interrupt running: the
// pictures each DrawFrame leaves in VRAM, the tick schedule, the sound sent
// to the PSG across bank wraps, the end of the clip and the replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine_16k.h"
#include "engine_run.h"

namespace {

// Records with changing sets of blocks (none, some, all) and short
// durations, some shorter than a frame cycle so that the engine falls
// behind and catches up.
Clip varied_clip(RomType type, int frames)
{
    Clip clip;
    clip.type = type;
    clip.rom_size = 256 * 1024;
    clip.columns = 16;
    clip.rows = 12;
    clip.buffer_units = 37;
    std::uint32_t state = 99;
    const std::uint8_t durations[] = {4, 1, 6, 0, 3, 8, 2, 5};
    for (int f = 0; f < frames; ++f) {
        ClipFrame frame;
        frame.duration = durations[f % 8];
        const int kind = f % 5;
        for (int block = 0; block < 192; ++block) {
            state = state * 1103515245 + 12345;
            const bool change = kind == 0 ? false : kind == 1 ? true : (state >> 16) % (kind * 3) == 0;
            if (change)
                frame.changed.push_back(block);
        }
        clip.frames.push_back(frame);
    }
    clip.sound = test_sound(200000);
    return clip;
}

// The sound bytes the samples stand for, in distinct_volume_table.
std::vector<int> sound_of(const std::vector<Sample>& samples)
{
    std::vector<int> bytes;
    for (const Sample& s : samples)
        bytes.push_back(sound_byte_of(s.a, s.b, s.c));
    return bytes;
}

std::size_t sound_start(const Clip& clip) { return data_start(clip.type, clip.engine) + frame_stream(clip).size(); }

class PlaysClip : public testing::TestWithParam<RomType> {};

TEST_P(PlaysClip, DrawsEveryRecordOnItsTickAndPlaysTheSound)
{
    const Clip clip = varied_clip(GetParam(), 80);
    Machine machine(machine_config(clip));
    ASSERT_TRUE(run_to_playback(machine, clip.type));
    ASSERT_TRUE(playing_padded(machine, clip.type));

    const PictureCheck check = run_checking_pictures(machine, clip, 8 * msx_clock_hz);
    EXPECT_EQ(check.drawn, static_cast<int>(clip.frames.size()));
    EXPECT_EQ(check.wrong_pictures, 0);
    const std::vector<EngineEvent>& events = check.events;

    // The schedule: record i is due at the sum of the durations before it;
    // it is drawn at a check that finds it due, and no check that finds it
    // due lets it wait.
    int record = 0;
    int due = 0;
    for (std::size_t e = 0; e < events.size(); ++e) {
        const EngineEvent& event = events[e];
        const int elapsed = (event.tick_count - event.frame_start_tick) & 0xFF;
        if (event.kind == EngineEvent::draw_frame) {
            const int duration = record == 0 ? 0 : clip.frames[record - 1].duration;
            const int start = record < 2 ? 0 : due - clip.frames[record - 1].duration;
            EXPECT_EQ(event.frame_start_tick, start & 0xFF) << "record " << record;
            EXPECT_EQ(event.current_duration, duration) << "record " << record;
            EXPECT_GE(elapsed, event.current_duration) << "record " << record;
            due += clip.frames[record].duration;
            ++record;
        }
        if (event.kind == EngineEvent::wait_loop) {
            auto next = std::find_if(events.begin() + static_cast<std::ptrdiff_t>(e) + 1, events.end(),
                                     [](const EngineEvent& n) { return n.kind != EngineEvent::interrupt; });
            if (next != events.end() && next->kind == EngineEvent::wait_loop) {
                EXPECT_LT(elapsed, event.current_duration) << "record " << record;
            }
        }
    }

    // The sound: byte n of the stream is sample n, across the bank wraps.
    const std::vector<Sample> samples = played_samples(machine.psg());
    const std::vector<int> played = sound_of(samples);
    const std::size_t bank = clip.type == RomType::k16 ? 16384 : 8192;
    const std::size_t second_wrap = (sound_start(clip) / bank + 2) * bank - sound_start(clip);
    ASSERT_GT(played.size(), second_wrap);
    for (std::size_t n = 0; n < played.size(); ++n)
        ASSERT_EQ(played[n], clip.sound[n]) << "sample " << n;

    // The end: one more refill and wait after the last DrawFrame, then silence.
    const auto last_cycle = std::find_if(events.rbegin(), events.rend(), [](const EngineEvent& event) {
        return event.kind == EngineEvent::frame_cycle;
    });
    ASSERT_NE(last_cycle, events.rend());
    const auto after = std::count_if(samples.begin(), samples.end(),
                                     [&](const Sample& s) { return s.clock > last_cycle->clock; });
    EXPECT_EQ(after, 2 * clip.buffer_units + 3);
    EXPECT_EQ(events.back().kind == EngineEvent::interrupt || events.back().kind == EngineEvent::clip_end, true);
    EXPECT_TRUE(shows_record(machine, clip, static_cast<int>(clip.frames.size()) - 1));

    // Spacing between samples, leaving out those an interrupt entry delayed.
    std::vector<std::uint64_t> interrupts;
    for (const EngineEvent& event : events) {
        if (event.kind == EngineEvent::interrupt)
            interrupts.push_back(event.clock);
    }
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        const auto hit = std::lower_bound(interrupts.begin(), interrupts.end(), samples[i].clock);
        if (hit != interrupts.end() && *hit < samples[i + 1].clock)
            continue;
        const std::uint64_t spacing = samples[i + 1].clock - samples[i].clock;
        ASSERT_GE(spacing, 486u) << i;
        ASSERT_LE(spacing, 589u) << i;
    }
    EXPECT_EQ(machine.vdp().too_fast_count(), 0u);
}

std::string type_name(const testing::TestParamInfo<RomType>& param)
{
    return param.param == RomType::k16 ? "k16" : param.param == RomType::k8 ? "k8" : "k8_kon";
}

INSTANTIATE_TEST_SUITE_P(CartridgeTypes, PlaysClip, testing::Values(RomType::k16, RomType::k8, RomType::k8_kon),
                         type_name);

// The largest cartridge of each type (32 Mbit 16K, 16 Mbit 8K) filled with
// full-screen records, every block changed: the last records and the sound
// lie in the top banks.
class LargestCartridge : public testing::TestWithParam<RomType> {};

TEST_P(LargestCartridge, PlaysIntoItsTopBanks)
{
    Clip clip;
    clip.type = GetParam();
    const std::size_t bank = clip.type == RomType::k16 ? 16384 : 8192;
    clip.rom_size = 256 * bank;
    clip.columns = 32;
    clip.rows = 24;
    clip.buffer_units = 60;
    std::vector<int> all(768);
    std::iota(all.begin(), all.end(), 0);
    const std::size_t record = 96 + 768 * 16 + 1;
    const std::size_t records = (clip.rom_size - bank - data_start(clip.type, clip.engine)) / record;
    clip.frames.assign(records, {all, 0});
    const std::size_t sound_at = data_start(clip.type, clip.engine) + records * record;
    clip.sound = test_sound(clip.rom_size - sound_at);
    ASSERT_GE(sound_at / bank, 254u);
    const std::size_t stream_end_unit = sound_at / 16384;  // frame_bank counts 16 KB units on every type

    Machine machine(machine_config(clip));
    ASSERT_TRUE(run_to_playback(machine, clip.type));
    // The sound runs out long before the pictures (the durations are 0), so
    // the samples are checked as they come and the log kept short.
    int drawn = 0, wrong_pictures = 0;
    std::size_t played = 0, wrong_samples = 0;
    bool set_up = true;  // the log still begins with the PSG set-up
    const std::uint64_t cycle = 2486 + 1018 * 60 + 4085 * 96 + 509 * 768;
    run_recording_events(machine, clip.type, cycle * (clip.frames.size() + 2), [&](const EngineEvent& event) {
        if (event.kind != EngineEvent::frame_cycle)
            return;
        drawn = static_cast<int>(clip.frames.size()) - event.frames_left;
        if (drawn > 0 && drawn + 3 > static_cast<int>(clip.frames.size()) &&
            !shows_record(machine, clip, drawn - 1))
            ++wrong_pictures;
        const auto& log = machine.psg().log();
        std::size_t i = 0;
        if (set_up) {
            if (log.size() <= 11)
                return;
            i = 11;  // registers 0-10
            set_up = false;
        }
        for (; i + 2 < log.size() && played < clip.sound.size(); i += 3)
            wrong_samples += sound_byte_of(log[i].value, log[i + 1].value, log[i + 2].value) != clip.sound[played++];
        machine.psg().clear_log();
    });
    EXPECT_EQ(drawn, static_cast<int>(clip.frames.size()));
    EXPECT_EQ(wrong_pictures, 0);
    EXPECT_EQ(machine.read_ram(engine_16k::symbols::frame_bank), stream_end_unit);  // behind the last record
    EXPECT_EQ(played, clip.sound.size());
    EXPECT_EQ(wrong_samples, 0u);
    EXPECT_EQ(machine.vdp().too_fast_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CartridgeTypes, LargestCartridge,
                         testing::Values(RomType::k16, RomType::k8, RomType::k8_kon), type_name);

}  // namespace
