// The importer's readers against clips that the tests encode themselves:
// the right picture at each time in every common container and codec, the
// display aspect and rotation honoured, the sound at its pitch, and bad
// files refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "mono_wav.h"
#include "pcm16.h"
#include "sound_track.h"
#include "temporary_folder.h"
#include "test_clips.h"
#include "video_source.h"

namespace {

struct ContainerCase {
    const char* file;
    const char* video_codec;
    const char* audio_codec;
};

class EveryContainer : public ::testing::TestWithParam<ContainerCase> {};

// At each picture time the reader gives the picture the player shows then.
TEST_P(EveryContainer, GivesThePictureShownAtEachTime)
{
    const ContainerCase& c = GetParam();
    TemporaryFolder folder;
    ClipFormat clip;
    clip.width = 320;
    clip.height = 240;
    clip.frames_per_second = 25;
    clip.frame_count = 40;
    clip.sample_rate = 48000;
    clip.video_codec = c.video_codec;
    clip.audio_codec = c.audio_codec;
    const std::string path = folder.file(c.file);
    ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, sine_sound(440.0, clip.sample_rate)), "");

    std::string error;
    auto video = VideoSource::open(path, error);
    ASSERT_TRUE(video) << error;
    EXPECT_NEAR(video->facts().display_aspect, 4.0 / 3.0, 1e-6);
    EXPECT_NEAR(video->facts().duration, 1.6, 0.1);
    video->set_output({256, 192}, Framing::fit);
    SourceFrame frame;
    // 10 pictures a second from 25: the picture shown at k / 10 s is number
    // k × 2.5, rounded down. Looked at 10 ms in: the time counts from the
    // earlier stream, and a container may start the pictures a few
    // milliseconds after the sound (WebM after Opus's pre-skip).
    for (int k = 0; k < 16; ++k) {
        ASSERT_EQ(video->frame_at(k / 10.0 + 0.01, frame, error), VideoSource::Result::frame) << k;
        EXPECT_EQ(read_picture_number(frame.rgb.data(), frame.width, frame.height), k * 5 / 2) << k;
    }
    EXPECT_EQ(video->frame_at(1.7, frame, error), VideoSource::Result::end);
    EXPECT_EQ(video->skipped_frames(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, EveryContainer,
                         ::testing::Values(ContainerCase{"clip.mkv", "mpeg4", "pcm_s16le"},
                                           ContainerCase{"clip.mp4", "libx264", "aac"},
                                           ContainerCase{"clip.webm", "libvpx-vp9", "libopus"},
                                           ContainerCase{"clip.avi", "mpeg4", ""},
                                           ContainerCase{"clip.mov", "mpeg4", "libmp3lame"},
                                           ContainerCase{"clip.ogv", "libtheora", "libvorbis"}),
                         [](const ::testing::TestParamInfo<ContainerCase>& param_info) {
                             std::string name = param_info.param.file;
                             return name.substr(name.find('.') + 1);
                         });

// Non-square pixels and a turned phone video keep their shape as the player
// shows them; the corner mark of the source lands where the viewer sees it.
TEST(VideoShape, SampleAspectAndRotationAreHonoured)
{
    struct Case {
        int sar_num, sar_den, rotation;
        double aspect;
        PictureSize size;
        bool mark_left, mark_top;
    };
    const Case cases[] = {
        {1, 1, 0, 4.0 / 3.0, {256, 192}, true, true},
        {4, 3, 0, 16.0 / 9.0, {256, 144}, true, true},
        {1, 1, 90, 3.0 / 4.0, {144, 192}, false, true},
        {1, 1, 180, 4.0 / 3.0, {256, 192}, false, false},
        {1, 1, 270, 3.0 / 4.0, {144, 192}, true, false},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        ClipFormat clip;
        clip.width = 320;
        clip.height = 240;
        clip.frame_count = 3;
        clip.sample_aspect_num = c.sar_num;
        clip.sample_aspect_den = c.sar_den;
        clip.rotation = c.rotation;
        clip.audio_codec = "";
        const std::string path = folder.file("turned.mp4");
        ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, {}), "");
        std::string error;
        auto video = VideoSource::open(path, error);
        ASSERT_TRUE(video) << error;
        SCOPED_TRACE(c.rotation);
        EXPECT_NEAR(video->facts().display_aspect, c.aspect, 1e-6);
        const PictureSize size = default_picture_size(video->facts().display_aspect);
        EXPECT_EQ(size.width, c.size.width);
        EXPECT_EQ(size.height, c.size.height);
        video->set_output(size, Framing::fit);
        SourceFrame frame;
        ASSERT_EQ(video->frame_at(0.0, frame, error), VideoSource::Result::frame);
        const int x = c.mark_left ? 4 : frame.width - 5;
        const int y = c.mark_top ? 4 : frame.height - 5;
        const std::uint8_t* p = &frame.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x)) * 3];
        EXPECT_GT(p[0], 180);
        EXPECT_LT(p[1], 80);
    }
}

// An 8K video and frame sizes no codec block fits scale into the area like
// any other: the picture keeps its number and fills the size asked for.
TEST(VideoShape, EightKAndOddSizesScaleIntoTheArea)
{
    const struct {
        int width, height;
        const char* file;
        const char* codec;
    } cases[] = {
        {7680, 4320, "eight_k.mp4", "mpeg4"},
        {322, 242, "ragged.mkv", "mpeg4"},
        {333, 99, "odd.mkv", "ffv1"},
        {9, 7, "tiny.mkv", "ffv1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TemporaryFolder folder;
        ClipFormat clip;
        clip.width = c.width;
        clip.height = c.height;
        clip.frame_count = 2;
        clip.video_codec = c.codec;
        clip.audio_codec = "";
        const std::string path = folder.file(c.file);
        ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, {}), "");
        std::string error;
        auto video = VideoSource::open(path, error);
        ASSERT_TRUE(video) << error;
        EXPECT_NEAR(video->facts().display_aspect, static_cast<double>(c.width) / c.height, 1e-6);
        const PictureSize size = default_picture_size(video->facts().display_aspect);
        video->set_output(size, Framing::fit);
        SourceFrame frame;
        ASSERT_EQ(video->frame_at(1.0 / 30.0, frame, error), VideoSource::Result::frame) << error;
        EXPECT_EQ(frame.width, size.width);
        EXPECT_EQ(frame.height, size.height);
        EXPECT_EQ(read_picture_number(frame.rgb.data(), frame.width, frame.height), 1);
    }
}

// The pitch of a tone survives decoding, mixing and resampling: counted by
// its upward zero crossings over one second.
TEST(SoundTrack, ToneKeepsItsPitchAtTheEngineRate)
{
    TemporaryFolder folder;
    ClipFormat clip;
    clip.frame_count = 60;
    clip.audio_codec = "aac";
    clip.sample_rate = 48000;
    const std::string path = folder.file("tone.mp4");
    ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, sine_sound(523.25, clip.sample_rate)), "");
    SoundTrack track;
    ASSERT_EQ(read_sound_track(path, 0.5, 1.0, engine_sample_rate, track), "");
    ASSERT_TRUE(track.present);
    ASSERT_EQ(track.samples.size(), static_cast<std::size_t>(engine_sample_rate));
    int crossings = 0;
    for (std::size_t k = 1; k < track.samples.size(); ++k)
        crossings += track.samples[k - 1] < 0.0f && track.samples[k] >= 0.0f ? 1 : 0;
    EXPECT_NEAR(crossings, 523, 2);
    const std::vector<std::int16_t> pcm = to_pcm16(track.samples, track.samples.size() + 100);
    EXPECT_EQ(pcm.size(), track.samples.size() + 100);
    EXPECT_EQ(pcm.back(), 0);
}

TEST(SoundTrack, VideoWithoutSoundHasNone)
{
    TemporaryFolder folder;
    ClipFormat clip;
    clip.audio_codec = "";
    const std::string path = folder.file("silent.mkv");
    ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, {}), "");
    SoundTrack track;
    EXPECT_EQ(read_sound_track(path, 0.0, -1.0, engine_sample_rate, track), "");
    EXPECT_FALSE(track.present);
}

// Files that are no video get a reason a user understands.
TEST(BadVideo, IsRefusedWithItsReason)
{
    TemporaryFolder folder;
    const std::string text = folder.file("notes.mp4");
    std::ofstream(text) << "this is not a video\n";
    const std::string empty = folder.file("empty.mkv");
    std::ofstream{empty};
    const std::string sound_only = folder.file("sound.wav");
    {
        std::ofstream wav(sound_only, std::ios::binary);
        const std::vector<std::uint8_t> image = mono_wav_image(std::vector<std::int16_t>(7033, 0), 7033);
        wav.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder.file("missing.mp4"), "no such file"},
        {folder.path().string(), "is a folder"},
        {empty, "empty"},
        {text, "not a video or sound file"},
        {sound_only, "has no video stream"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(VideoSource::open(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }
}

// What a reader gave of a video played at 30 pictures a second to its end.
struct PlayedToEnd {
    int shown = 0;
    int last_number = -1;  // of the last picture shown
    int skipped = 0;
};

PlayedToEnd play_to_end(const std::string& path)
{
    PlayedToEnd played;
    std::string error;
    auto video = VideoSource::open(path, error);
    EXPECT_TRUE(video) << error;
    if (!video) return played;
    video->set_output({256, 192}, Framing::fit);
    SourceFrame frame;
    for (int k = 0; k < 1000; ++k) {
        const VideoSource::Result result = video->frame_at(k / 30.0, frame, error);
        EXPECT_NE(result, VideoSource::Result::error) << error;
        if (result != VideoSource::Result::frame) break;
        ++played.shown;
        played.last_number = read_picture_number(frame.rgb.data(), frame.width, frame.height);
    }
    played.skipped = video->skipped_frames();
    return played;
}

// A file cut short plays what it holds and then ends.
TEST(BadVideo, TruncatedFilePlaysWhatItHolds)
{
    TemporaryFolder folder;
    ClipFormat clip;
    clip.frame_count = 60;
    clip.audio_codec = "";
    const std::string path = folder.file("cut.avi");
    ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, {}), "");
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    const PlayedToEnd played = play_to_end(path);
    EXPECT_GT(played.shown, 10);
    EXPECT_LT(played.shown, 60);
}

// Garbage over part of the file's middle: the frames it hit are skipped
// and counted, the others still come, and the video still ends.
TEST(BadVideo, DamagedMiddleIsSkippedAndCounted)
{
    TemporaryFolder folder;
    ClipFormat clip;
    clip.frame_count = 90;
    clip.audio_codec = "";
    const std::string path = folder.file("damaged.mkv");
    ASSERT_EQ(write_video_clip(path, clip, draw_numbered_picture, {}), "");
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        const auto size = static_cast<std::streamoff>(std::filesystem::file_size(path));
        file.seekp(size / 2);
        for (int k = 0; k < 4000; ++k) file.put(static_cast<char>((k * 37) & 0xFF));
    }
    const PlayedToEnd played = play_to_end(path);
    EXPECT_GE(played.shown, 80);
    EXPECT_GE(played.last_number, 85);
    EXPECT_GT(played.skipped, 0);
}

}  // namespace
