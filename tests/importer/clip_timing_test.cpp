// Time in a video file as the player keeps it: the frame due at each
// picture time whatever the time base and start of the streams, pictures and
// sound counted from one origin, and a late seek caught.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "engine_timing.h"
#include "sound_track.h"
#include "temporary_folder.h"
#include "test_clips.h"
#include "video_source.h"

namespace {

int picture_number(const SourceFrame& frame) { return read_picture_number(frame.rgb.data(), frame.width, frame.height); }

// A clip of numbered pictures without sound.
ClipFormat silent_clip(const char* codec, int frames_per_second, int frame_count)
{
    ClipFormat clip;
    clip.video_codec = codec;
    clip.frames_per_second = frames_per_second;
    clip.frame_count = frame_count;
    clip.audio_codec = "";
    return clip;
}

// The file's reader, scaling into 256 × 192; nothing, and a failure, when
// it cannot open it.
std::unique_ptr<VideoSource> open_reader(const std::string& path)
{
    std::string error;
    auto video = VideoSource::open(path, error);
    if (!video) ADD_FAILURE() << path << ": " << error;
    else video->set_output({256, 192}, Framing::fit);
    return video;
}

// Pictures at 10 a second from a 30 fps clip: picture k is frame 3k (from
// the start asked), which begins exactly at its time. Time stamps in 1/90000
// s from 1.4 s on (as MPEG-TS has them) make those times inexact in seconds.
TEST(ClipTiming, EachPictureTakesTheFrameThatBeginsAtItsTime)
{
    const struct {
        const char* file;
        const char* codec;
        int time_base_hz;
        double video_start;
        double start;  // asked of the reader, from the file's origin
    } cases[] = {
        {"clip.ts", "mpeg4", 0, 1.4, 0.0},     {"clip.ts", "mpeg4", 0, 1.4, 1.4},
        {"clip.mp4", "mpeg4", 90000, 1.4, 0.0}, {"clip.mp4", "libx264", 90000, 0.0, 1.4},
        {"clip.mkv", "mpeg4", 0, 1.4, 0.7},    {"clip.mov", "mpeg4", 30000, 0.0, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.codec + " from " + std::to_string(c.start));
        TemporaryFolder folder;
        ClipFormat clip = silent_clip(c.codec, 30, 130);
        clip.time_base_hz = c.time_base_hz;
        clip.video_start = c.video_start;
        const std::string path = folder.file(c.file);
        ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, {}), "");
        auto video = open_reader(path);
        ASSERT_TRUE(video);
        std::string error;
        SourceFrame frame;
        const int first = static_cast<int>(std::lround(c.start * 30));
        for (int k = 0; k < 26; ++k) {
            ASSERT_EQ(video->frame_at(c.start + k / 10.0, frame, error), VideoSource::Result::frame) << k << error;
            EXPECT_EQ(picture_number(frame), first + 3 * k) << k;
        }
    }
}

// Told the picture times ahead, the reader leaves out frames that none of
// them shows (H.264's unreferenced B frames): the pictures stay the same.
TEST(ClipTiming, FramesLeftOutAreNeverTheOnesShown)
{
    TemporaryFolder folder;
    const std::string path = folder.file("b_frames.mp4");
    ASSERT_EQ(write_video_clip(path, silent_clip("libx264", 30, 120), draw_numbered_picture, {}), "");
    for (const double start : {0.0, 0.5}) {
        for (const double rate : {10.0, 7.0, 12.5, 30.0}) {
            SCOPED_TRACE(std::to_string(start) + " at " + std::to_string(rate));
            auto video = open_reader(path);
            ASSERT_TRUE(video);
            video->expect_pictures(start, rate);
            std::string error;
            SourceFrame frame;
            for (int k = 0; start + k / rate < 3.9; ++k) {
                const double t = start + k / rate;
                ASSERT_EQ(video->frame_at(t, frame, error), VideoSource::Result::frame) << error;
                EXPECT_EQ(picture_number(frame), static_cast<int>(std::floor(t * 30.0 + 1e-6))) << t;
            }
        }
    }
}

// Time of the first sample at or after from that is louder than a quarter.
double first_loud_time(const SoundTrack& track, double from)
{
    for (auto k = static_cast<std::size_t>(from * engine_sample_rate); k < track.samples.size(); ++k)
        if (std::abs(track.samples[k]) > 0.25f) return static_cast<double>(k) / engine_sample_rate;
    return -1.0;
}

// The streams of a file start at different times (priming, a delayed
// track, a transport stream): a picture and the sound made at the same
// moment still come out at the same time. Frame n is drawn at 0.1 s × n
// after the video's start; the sound is a tone from 1.0 s on, in the
// time both share.
TEST(ClipTiming, PicturesAndSoundCountFromOneOrigin)
{
    const struct {
        const char* file;
        const char* audio_codec;
        double video_start, audio_start;
    } cases[] = {
        {"late_sound.mkv", "pcm_s16le", 0.0, 0.5},
        {"late_pictures.mkv", "pcm_s16le", 0.4, 0.0},
        {"late_sound.mp4", "aac", 0.0, 0.3},
        {"late_pictures.ts", "mp2", 0.5, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TemporaryFolder folder;
        ClipFormat clip;
        clip.frames_per_second = 10;
        clip.frame_count = 25;
        clip.video_start = c.video_start;
        clip.audio_start = c.audio_start;
        clip.audio_codec = c.audio_codec;
        clip.sample_rate = 48000;
        const std::string path = folder.file(c.file);
        const double audio_start = c.audio_start;
        const SoundMaker tone_from_one_second = [audio_start](int, long long n) {
            const double t = audio_start + static_cast<double>(n) / 48000.0;
            return t < 1.0 ? 0.0 : 0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * t);
        };
        ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, tone_from_one_second), "");

        SoundTrack track;
        ASSERT_EQ(read_sound_track(path, 0.0, 2.0, engine_sample_rate, track), "");
        EXPECT_NEAR(first_loud_time(track, 0.0), 1.0, 0.02);  // MP2 and AAC delay the sound by a few ms

        auto video = open_reader(path);
        ASSERT_TRUE(video);
        std::string error;
        SourceFrame frame;
        for (const double t : {1.05, 1.55, 2.05}) {
            ASSERT_EQ(video->frame_at(t, frame, error), VideoSource::Result::frame) << error;
            EXPECT_EQ(picture_number(frame), static_cast<int>(std::floor((t - c.video_start) * 10.0))) << t;
        }
    }
}

// A seek in a transport stream lands where the bytes say, and decoding
// begins at the next key frame: past the time asked. The reader sees that
// the first frame is late and starts earlier.
TEST(ClipTiming, ASeekThatLandsLateIsTakenBack)
{
    TemporaryFolder folder;
    ClipFormat clip = silent_clip("libx264", 30, 200);
    clip.gop_size = 90;
    const std::string path = folder.file("long_groups.ts");
    ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, {}), "");
    for (const double start : {2.5, 4.0, 5.9}) {
        SCOPED_TRACE(start);
        auto video = open_reader(path);
        ASSERT_TRUE(video);
        std::string error;
        SourceFrame frame;
        ASSERT_EQ(video->frame_at(start, frame, error), VideoSource::Result::frame) << error;
        EXPECT_EQ(picture_number(frame), static_cast<int>(std::lround(start * 30)));
        ASSERT_EQ(video->frame_at(start + 0.5, frame, error), VideoSource::Result::frame) << error;
        EXPECT_EQ(picture_number(frame), static_cast<int>(std::lround(start * 30)) + 15);
    }
}

}  // namespace
