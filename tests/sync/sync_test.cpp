// A minute of flashes and beeps through reelcart make: on the test machine at
// 60 Hz and at 50 Hz, each beep comes within 20 ms of its flash, and on
// average as near at 50 Hz as at 60; and a clip without sound shows its
// flashes on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "av_events.h"
#include "cartridge_type.h"
#include "machine.h"
#include "temporary_folder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

bool make(const fs::path& folder, const std::string& video)
{
    const std::string line = "cd '" + folder.string() + "' && '" REELCART "' make '" + video + "' --no-preview > out.txt 2>&1";
    return std::system(line.c_str()) == 0;
}

TEST(SoundAndPictures, StayInStepAtSixtyAndFiftyHertz)
{
    const TemporaryFolder folder;
    EventClip clip;
    ASSERT_EQ(write_event_clip(folder.file("events.mp4"), clip), "");
    ASSERT_TRUE(make(folder.path(), "events.mp4")) << text_of(folder.path() / "out.txt");
    const std::vector<std::uint8_t> rom = read_file(folder.path() / "events.rom");
    const int events = static_cast<int>((clip.seconds - clip.first) / clip.period) + 1;
    double mean[2] = {};
    for (const int hz : {60, 50}) {
        const std::vector<double> ms = beep_offsets(play_events(rom, cartridge_type_of(rom).value(), hz, clip.seconds));
        ASSERT_EQ(static_cast<int>(ms.size()), events) << hz << " Hz";
        for (std::size_t k = 0; k < ms.size(); ++k) {
            EXPECT_LE(std::fabs(ms[k]), 0.020) << hz << " Hz, event " << k;
            mean[hz == 50] += ms[k] / static_cast<double>(ms.size());
        }
    }
    // A 50 Hz interrupt comes every 1.19 ticks, so a flash there is up to
    // 10 ms early or late; on average it is where it is at 60 Hz.
    EXPECT_NEAR(mean[1], mean[0], 0.004);
}

// Where something moves on the screen all the while, the records before a
// flash change little, and fall as they may; each flash still lands half
// drawn at the same moment of its picture, on its beep.
TEST(SoundAndPictures, ACutAfterSmallChangesLandsOnTime)
{
    const TemporaryFolder folder;
    EventClip clip;
    clip.seconds = 20.0;
    clip.moving = true;
    ASSERT_EQ(write_event_clip(folder.file("moving.mp4"), clip), "");
    ASSERT_TRUE(make(folder.path(), "moving.mp4")) << text_of(folder.path() / "out.txt");
    const std::vector<std::uint8_t> rom = read_file(folder.path() / "moving.rom");
    const std::vector<double> ms = beep_offsets(play_events(rom, cartridge_type_of(rom).value(), 60, clip.seconds));
    ASSERT_EQ(ms.size(), 4u);
    for (const double offset : ms) EXPECT_LE(std::fabs(offset), 0.020);
    EXPECT_LE(*std::max_element(ms.begin(), ms.end()) - *std::min_element(ms.begin(), ms.end()), 0.010);
}

// Without sound, the pictures keep the clip's time: each flash is half drawn
// within a tick or two of its moment, counted from the first. The clip's
// time counts ticks of a 60 Hz machine's frame, a little longer than 1/60 s.
TEST(SoundAndPictures, PicturesKeepTheirTimeWithoutSound)
{
    const TemporaryFolder folder;
    EventClip clip;
    clip.seconds = 30.0;
    ASSERT_EQ(write_event_clip(folder.file("silent.mkv"), clip, false), "");
    ASSERT_TRUE(make(folder.path(), "silent.mkv")) << text_of(folder.path() / "out.txt");
    const std::vector<std::uint8_t> rom = read_file(folder.path() / "silent.rom");
    for (const int hz : {60, 50}) {
        const EventTimes times = play_events(rom, cartridge_type_of(rom).value(), hz, clip.seconds);
        ASSERT_EQ(times.flashes.size(), 6u) << hz << " Hz";
        // Only the step from the engine's silent start, nothing of a beep.
        for (const double beep : times.beeps) EXPECT_LT(beep, 1.0) << hz << " Hz";
        const double tick_seconds = static_cast<double>(frame_tstates_60hz) / static_cast<double>(msx_clock_hz);
        for (std::size_t k = 1; k < times.flashes.size(); ++k)
            EXPECT_NEAR(times.flashes[k] - times.flashes[0], static_cast<double>(k) * clip.period * 60.0 * tick_seconds, 0.030)
                << hz << " Hz, event " << k;
    }
}

}  // namespace
