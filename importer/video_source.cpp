#include "video_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "media_file.h"

namespace {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FrameHandle = std::unique_ptr<AVFrame, FrameFree>;

struct ScalerFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// Clockwise quarter turns that the stream's display matrix asks for.
int display_rotation(const AVStream& stream)
{
    const std::uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr) return 0;
    const double counter_clockwise = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    if (std::isnan(counter_clockwise)) return 0;
    const long quarters = std::lround(-counter_clockwise / 90.0);
    return static_cast<int>(((quarters % 4) + 4) % 4) * 90;
}

// A frame that says nothing of its colours is taken as HD video does it
// from 720 lines up, as SD video below.
const int* yuv_coefficients(const AVFrame& frame)
{
    int space = frame.colorspace;
    if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RGB)
        space = frame.height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    return sws_getCoefficients(space);
}

// Pixel (x, y) of a picture turned clockwise by rotation, read from the
// unturned picture of width w and height h.
inline std::size_t turned_index(int rotation, int x, int y, int w, int h)
{
    int sx = x;
    int sy = y;
    switch (rotation) {
    case 90: sx = y; sy = h - 1 - x; break;
    case 180: sx = w - 1 - x; sy = h - 1 - y; break;
    case 270: sx = w - 1 - y; sy = x; break;
    default: break;
    }
    return (static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)) * 3;
}

}  // namespace

struct VideoSource::State {
    FormatHandle format;
    CodecHandle codec;
    AVStream* stream = nullptr;
    VideoFacts facts;
    double origin = 0.0;          // the stream's first time stamp, in seconds
    double nominal_duration = 0.0;  // one frame at the stream's frame rate

    FrameHandle shown{av_frame_alloc()};
    FrameHandle next{av_frame_alloc()};
    FrameHandle decoded{av_frame_alloc()};
    AVPacket* packet = av_packet_alloc();
    double shown_time = 0.0;
    double shown_duration = 0.0;
    double next_time = 0.0;
    double next_duration = 0.0;
    bool started = false;
    bool next_valid = false;
    bool input_ended = false;
    bool decoder_ended = false;
    int skipped = 0;

    PictureSize picture{256, 192};
    Framing framing = Framing::fit;
    std::unique_ptr<SwsContext, ScalerFree> scaler;
    std::vector<std::uint8_t> scaled;

    ~State() { av_packet_free(&packet); }

    // Decodes the next good frame into `into` with its time and duration.
    // 1: a frame; 0: no more frames; negative: a read error.
    int decode(AVFrame* into, double& time, double& duration, double previous_end);
    bool seek(double t);
    void convert(const AVFrame& frame, SourceFrame& out);
};

int VideoSource::State::decode(AVFrame* into, double& time, double& duration, double previous_end)
{
    for (;;) {
        int code = avcodec_receive_frame(codec.get(), decoded.get());
        if (code == 0) {
            if ((decoded->flags & AV_FRAME_FLAG_CORRUPT) != 0 || decoded->decode_error_flags != 0) {
                ++skipped;
                av_frame_unref(decoded.get());
                continue;
            }
            const std::int64_t stamp = decoded->best_effort_timestamp;
            time = stamp == AV_NOPTS_VALUE ? previous_end : static_cast<double>(stamp) * av_q2d(stream->time_base) - origin;
            duration = decoded->pkt_duration > 0 ? static_cast<double>(decoded->pkt_duration) * av_q2d(stream->time_base)
                                                 : nominal_duration;
            av_frame_unref(into);
            av_frame_move_ref(into, decoded.get());
            return 1;
        }
        if (code == AVERROR_EOF) {
            decoder_ended = true;
            return 0;
        }
        if (code != AVERROR(EAGAIN)) {
            // A frame the decoder gave up on; the ones after it may still be good.
            ++skipped;
            if (skipped > 100000) return code;
            continue;
        }
        if (input_ended) {
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        code = av_read_frame(format.get(), packet);
        if (code < 0) {
            // The end, or a file cut short: what was read still plays.
            input_ended = true;
            continue;
        }
        if (packet->stream_index == stream->index) {
            const int sent = avcodec_send_packet(codec.get(), packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) ++skipped;
        }
        av_packet_unref(packet);
    }
}

bool VideoSource::State::seek(double t)
{
    const auto stamp = static_cast<std::int64_t>((t + origin) / av_q2d(stream->time_base));
    if (av_seek_frame(format.get(), stream->index, stamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(codec.get());
    return true;
}

void VideoSource::State::convert(const AVFrame& frame, SourceFrame& out)
{
    const Placement place = place_video(facts.display_aspect, picture, framing);
    const bool turned = facts.rotation == 90 || facts.rotation == 270;
    const int target_width = turned ? place.scaled_height : place.scaled_width;
    const int target_height = turned ? place.scaled_width : place.scaled_height;
    // Area averaging when shrinking keeps fine detail from aliasing; Lanczos
    // keeps edges sharp when growing.
    const bool shrinking = target_width <= frame.width && target_height <= frame.height;
    const int flags = (shrinking ? SWS_AREA : SWS_LANCZOS) | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
    scaler.reset(sws_getCachedContext(scaler.release(), frame.width, frame.height,
                                      static_cast<AVPixelFormat>(frame.format), target_width, target_height,
                                      AV_PIX_FMT_RGB24, flags, nullptr, nullptr, nullptr));
    out.width = picture.width;
    out.height = picture.height;
    out.rgb.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3, 0);
    if (!scaler) return;
    const bool full_range = frame.color_range == AVCOL_RANGE_JPEG;
    sws_setColorspaceDetails(scaler.get(), yuv_coefficients(frame), full_range ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    scaled.resize(static_cast<std::size_t>(target_width) * static_cast<std::size_t>(target_height) * 3 + 64);
    std::uint8_t* planes[4] = {scaled.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {target_width * 3, 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);

    const int x_from = std::max(0, place.left);
    const int x_to = std::min(picture.width, place.left + place.scaled_width);
    const int y_from = std::max(0, place.top);
    const int y_to = std::min(picture.height, place.top + place.scaled_height);
    for (int y = y_from; y < y_to; ++y)
        for (int x = x_from; x < x_to; ++x) {
            const std::size_t from =
                turned_index(facts.rotation, x - place.left, y - place.top, target_width, target_height);
            const std::size_t to = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                    static_cast<std::size_t>(x)) * 3;
            std::memcpy(&out.rgb[to], &scaled[from], 3);
        }
}

VideoSource::VideoSource(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoSource::~VideoSource() = default;

std::unique_ptr<VideoSource> VideoSource::open(const std::string& path, std::string& error)
{
    auto state = std::make_unique<State>();
    state->format = open_media_file(path, error);
    if (!state->format) return nullptr;
    AVFormatContext& format = *state->format;
    for (unsigned k = 0; k < format.nb_streams && state->stream == nullptr; ++k)
        if (format.streams[k]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (format.streams[k]->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            state->stream = format.streams[k];
    if (state->stream == nullptr) {
        error = "has no video stream";
        return nullptr;
    }
    AVStream& stream = *state->stream;
    for (unsigned k = 0; k < format.nb_streams; ++k)
        if (static_cast<int>(k) != stream.index) format.streams[k]->discard = AVDISCARD_ALL;
    state->codec = open_decoder(stream, error);
    if (!state->codec) return nullptr;

    VideoFacts& facts = state->facts;
    facts.coded_width = stream.codecpar->width;
    facts.coded_height = stream.codecpar->height;
    if (facts.coded_width <= 0 || facts.coded_height <= 0) {
        error = "its video stream has no picture size";
        return nullptr;
    }
    facts.rotation = display_rotation(stream);
    facts.codec = avcodec_get_name(stream.codecpar->codec_id);
    AVRational sample_aspect = av_guess_sample_aspect_ratio(&format, &stream, nullptr);
    const double pixel_aspect = sample_aspect.num > 0 && sample_aspect.den > 0 ? av_q2d(sample_aspect) : 1.0;
    facts.display_aspect = facts.coded_width * pixel_aspect / facts.coded_height;
    if (facts.rotation == 90 || facts.rotation == 270) facts.display_aspect = 1.0 / facts.display_aspect;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        facts.duration = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    else if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        facts.duration = static_cast<double>(format.duration) / AV_TIME_BASE;

    if (stream.start_time != AV_NOPTS_VALUE) state->origin = static_cast<double>(stream.start_time) * av_q2d(stream.time_base);
    const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    state->nominal_duration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30.0;
    return std::unique_ptr<VideoSource>(new VideoSource(std::move(state)));
}

const VideoFacts& VideoSource::facts() const { return state_->facts; }

void VideoSource::set_output(PictureSize size, Framing framing)
{
    state_->picture = size;
    state_->framing = framing;
}

int VideoSource::skipped_frames() const { return state_->skipped; }

VideoSource::Result VideoSource::frame_at(double t, SourceFrame& out, std::string& error)
{
    State& s = *state_;
    if (!s.started) {
        s.started = true;
        // Decoding from the start to a late cut would waste time; a seek
        // lands on a key frame at or before it.
        if (t > 1.0 && !s.seek(t)) s.seek(0.0);
        const int code = s.decode(s.shown.get(), s.shown_time, s.shown_duration, 0.0);
        if (code < 0) {
            error = "cannot decode its video (" + media_error_text(code) + ")";
            return Result::error;
        }
        if (code == 0) {
            if (t > 1.0) return Result::end;
            error = "no frame of its video could be decoded";
            return Result::error;
        }
        s.next_valid = s.decode(s.next.get(), s.next_time, s.next_duration, s.shown_time + s.shown_duration) > 0;
    }
    while (s.next_valid && s.next_time <= t) {
        std::swap(s.shown, s.next);
        s.shown_time = s.next_time;
        s.shown_duration = s.next_duration;
        s.next_valid = s.decode(s.next.get(), s.next_time, s.next_duration, s.shown_time + s.shown_duration) > 0;
    }
    if (!s.next_valid && t >= s.shown_time + s.shown_duration) return Result::end;
    s.convert(*s.shown, out);
    return Result::frame;
}
