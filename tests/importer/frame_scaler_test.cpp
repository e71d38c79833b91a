// A decoded frame into the cartridge's picture: the colour range the frame's
// format has, one field of an interlaced frame, and a frame no scaler takes
// refused with a reason instead of a black picture.
#include <gtest/gtest.h>

#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

#include "frame_scaler.h"
#include "temporary_folder.h"
#include "test_clips.h"
#include "video_source.h"

namespace {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FrameHandle = std::unique_ptr<AVFrame, FrameFree>;

// A 320 × 240 frame of grey: every even row at even_luma, every odd row at
// odd_luma, no colour.
FrameHandle grey_frame(AVPixelFormat format, AVColorRange range, int even_luma, int odd_luma)
{
    FrameHandle frame(av_frame_alloc());
    frame->format = format;
    frame->width = 320;
    frame->height = 240;
    frame->color_range = range;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    for (int y = 0; y < frame->height; ++y) {
        std::fill_n(frame->data[0] + y * frame->linesize[0], frame->width, static_cast<std::uint8_t>(y % 2 == 0 ? even_luma : odd_luma));
        if (y < frame->height / 2)
            for (int plane = 1; plane < 3; ++plane)
                std::fill_n(frame->data[plane] + y * frame->linesize[plane], frame->width / 2, std::uint8_t{128});
    }
    return frame;
}

// The red of the middle pixel of the frame scaled to size (the frame's
// aspect kept), or -1 and a failure when it cannot be scaled.
int scaled_middle_red(const AVFrame& frame, PictureSize size)
{
    FrameScaler scaler;
    scaler.set_output(size, Framing::fit, static_cast<double>(size.width) / size.height, 0);
    SourceFrame out;
    if (const std::string error = scaler.scale(frame, out); !error.empty()) {
        ADD_FAILURE() << error;
        return -1;
    }
    const std::size_t middle = static_cast<std::size_t>(out.height / 2) * static_cast<std::size_t>(out.width) +
                               static_cast<std::size_t>(out.width / 2);
    return out.rgb[middle * 3];
}

// Luma 16 is black in limited range and a dark grey in full range; a YUVJ
// format is full range whatever its frame's range field says.
TEST(FrameScaler, ColourRangeFollowsTheFormat)
{
    const struct {
        AVPixelFormat format;
        AVColorRange range;
        int luma, red;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, 16, 0},         {AV_PIX_FMT_YUV420P, AVCOL_RANGE_UNSPECIFIED, 235, 255},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, 16, 16},        {AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_JPEG, 16, 16},
        {AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, 16, 16}, {AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_MPEG, 235, 235},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " range " + std::to_string(c.range) + " luma " + std::to_string(c.luma));
        FrameHandle frame = grey_frame(c.format, c.range, c.luma, c.luma);
        ASSERT_TRUE(frame);
        EXPECT_NEAR(scaled_middle_red(*frame, {256, 192}), c.red, 2);
    }
}

// The two fields of a frame show two moments: the picture is the one shown
// first, not a ghostly mix of both.
TEST(FrameScaler, InterlacedFrameShowsOneField)
{
    const struct {
        bool interlaced, top_first;
        int red;
    } cases[] = {{true, true, 236}, {true, false, 0}, {false, true, 118}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.interlaced) + std::to_string(c.top_first));
        FrameHandle frame = grey_frame(AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, 219, 16);
        ASSERT_TRUE(frame);
        frame->interlaced_frame = c.interlaced ? 1 : 0;
        frame->top_field_first = c.top_first ? 1 : 0;
        EXPECT_NEAR(scaled_middle_red(*frame, {256, 120}), c.red, 12);
    }
}

// A frame in a form the scaler cannot read (here one that lives on a
// graphics card) is an error that says so, not a black picture.
TEST(FrameScaler, FrameItCannotReadIsAnError)
{
    FrameHandle frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_VAAPI;
    frame->width = 320;
    frame->height = 240;
    FrameScaler scaler;
    SourceFrame out;
    const std::string error = scaler.scale(*frame, out);
    EXPECT_NE(error.find("cannot scale its 320×240 vaapi frames"), std::string::npos) << error;
    EXPECT_TRUE(out.rgb.empty());
}

// An interlaced MPEG-2 file whose fields show two different pictures: the
// reader gives the first field's picture, its bars as sharp as drawn.
TEST(FrameScaler, InterlacedVideoFileIsReadOneFieldAtATime)
{
    TemporaryFolder folder;
    ClipFormat clip;
    clip.width = 640;
    clip.height = 480;
    clip.frame_count = 6;
    clip.video_codec = "mpeg2video";
    clip.interlaced = true;
    clip.audio_codec = "";
    RgbPicture second(clip.width, clip.height);
    const PictureMaker fields = [&](int index, RgbPicture& picture) {
        draw_numbered_picture(index, picture);
        draw_numbered_picture(255 - index, second);
        for (int y = 1; y < picture.height; y += 2)
            std::copy_n(second.pixel(0, y), picture.width * 3, picture.pixel(0, y));
    };
    const std::string path = folder.file("fields.mpg");
    ASSERT_EQ(write_video_clip(path, clip, fields, {}), "");
    std::string error;
    auto video = VideoSource::open(path, error);
    ASSERT_TRUE(video) << error;
    video->set_output({256, 192}, Framing::fit);
    SourceFrame frame;
    for (int k = 0; k < 6; ++k) {
        ASSERT_EQ(video->frame_at(k / 30.0, frame, error), VideoSource::Result::frame) << error;
        EXPECT_EQ(read_picture_number(frame.rgb.data(), frame.width, frame.height), k);
        // A light bar as light as drawn, not the mean of both fields.
        const int x = frame.width * 15 / 16;
        const bool set = (k & 1) != 0;
        const std::uint8_t green = frame.rgb[(static_cast<std::size_t>(frame.height * 3 / 4) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x)) * 3 + 1];
        EXPECT_NEAR(green, set ? 220 : 30, 25) << k;
    }
}

}  // namespace
