// The end of a clip: clips of no and of one record, the last picture that
// stays, and the replay after the repeat pause from a blank screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_run.h"

namespace {

constexpr std::uint16_t colour_table = 0x2000;

Clip short_clip(int records, int repeat_ticks)
{
    Clip clip;
    clip.columns = 16;
    clip.rows = 12;
    clip.buffer_units = 37;
    clip.repeat_ticks = repeat_ticks;
    for (int f = 0; f < records; ++f)
        clip.frames.push_back({{f, 20 + f, 100 + f}, static_cast<std::uint8_t>(2 + f)});
    clip.sound = test_sound(60000);
    return clip;
}

bool colour_table_blank(const Machine& machine)
{
    const auto& vram = machine.vdp().vram();
    return std::all_of(vram.begin() + colour_table, vram.begin() + colour_table + 0x1800,
                       [](std::uint8_t byte) { return byte == 0; });
}

std::size_t count(const std::vector<EngineEvent>& events, EngineEvent::Kind kind)
{
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [&](const EngineEvent& e) { return e.kind == kind; }));
}

class FewRecords : public testing::TestWithParam<int> {};

TEST_P(FewRecords, EndAfterOneMoreRefillAndWait)
{
    const int records = GetParam();
    const Clip clip = short_clip(records, 0);
    Machine machine(machine_config(clip));
    ASSERT_TRUE(run_to_playback(machine, clip.type));
    const std::vector<EngineEvent> events = run_recording_events(machine, clip.type, msx_clock_hz);

    EXPECT_EQ(count(events, EngineEvent::draw_frame), static_cast<std::size_t>(records));
    EXPECT_EQ(count(events, EngineEvent::clip_end), 1u);
    const auto last_cycle = std::find_if(events.rbegin(), events.rend(), [](const EngineEvent& e) {
        return e.kind == EngineEvent::frame_cycle;
    });
    ASSERT_NE(last_cycle, events.rend());
    const std::vector<Sample> samples = played_samples(machine.psg());
    const auto after = std::count_if(samples.begin(), samples.end(),
                                     [&](const Sample& s) { return s.clock > last_cycle->clock; });
    EXPECT_EQ(after, 2 * clip.buffer_units + 3);
    if (records == 0)
        EXPECT_TRUE(colour_table_blank(machine));
    else
        EXPECT_TRUE(shows_record(machine, clip, 0));
}

INSTANTIATE_TEST_SUITE_P(Counts, FewRecords, testing::Values(0, 1));

class Repeat : public testing::TestWithParam<int> {};

TEST_P(Repeat, StaysOrReplaysAfterThePause)
{
    const int repeat = GetParam();
    const Clip clip = short_clip(3, repeat);
    Machine machine(machine_config(clip));
    ASSERT_TRUE(run_to_playback(machine, clip.type));

    bool ended = false, restarted = false, blank_at_restart = false, just_drew = false;
    int drawn_after_restart = 0, wrong_pictures = 0;
    std::vector<std::uint8_t> vram_at_end;
    const std::vector<EngineEvent> events =
        run_recording_events(machine, clip.type, 6 * msx_clock_hz, [&](const EngineEvent& event) {
            if (event.kind == EngineEvent::interrupt)
                return;
            if (event.kind == EngineEvent::clip_end && !ended) {
                ended = true;
                vram_at_end.assign(machine.vdp().vram().begin(), machine.vdp().vram().end());
            }
            if (restarted && event.kind == EngineEvent::frame_cycle && drawn_after_restart == 0)
                blank_at_restart = colour_table_blank(machine);
            if (restarted && event.kind == EngineEvent::frame_cycle && just_drew &&
                !shows_record(machine, clip, (drawn_after_restart - 1) % 3))
                ++wrong_pictures;
            if (event.kind == EngineEvent::restart)
                restarted = true;
            just_drew = event.kind == EngineEvent::draw_frame;
            if (restarted && just_drew)
                ++drawn_after_restart;
        });
    ASSERT_TRUE(ended);

    if (repeat == 0) {
        EXPECT_FALSE(restarted);
        EXPECT_TRUE(std::equal(vram_at_end.begin(), vram_at_end.end(), machine.vdp().vram().begin()));
        EXPECT_TRUE(shows_record(machine, clip, 2));
        return;
    }
    ASSERT_TRUE(restarted);
    const auto end = std::find_if(events.begin(), events.end(),
                                  [](const EngineEvent& e) { return e.kind == EngineEvent::clip_end; });
    const auto restart = std::find_if(end, events.end(),
                                      [](const EngineEvent& e) { return e.kind == EngineEvent::restart; });
    EXPECT_EQ(std::count_if(end, restart, [](const EngineEvent& e) { return e.kind == EngineEvent::interrupt; }),
              repeat);
    EXPECT_TRUE(blank_at_restart);
    EXPECT_GE(drawn_after_restart, 3);
    EXPECT_EQ(wrong_pictures, 0);

    // The sound starts again with the stream's first byte.
    const std::vector<Sample> samples = played_samples(machine.psg());
    const auto first = std::find_if(samples.begin(), samples.end(),
                                    [&](const Sample& s) { return s.clock > restart->clock; });
    ASSERT_GT(samples.end() - first, 500);
    for (int n = 0; n < 500; ++n)
        ASSERT_EQ(sound_byte_of(first[n].a, first[n].b, first[n].c), clip.sound[n]) << n;
}

INSTANTIATE_TEST_SUITE_P(Pauses, Repeat, testing::Values(0, 1, 240));

}  // namespace
