#include "video_source.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include "frame_scaler.h"
#include "media_file.h"

namespace {

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FrameHandle = std::unique_ptr<AVFrame, FrameFree>;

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

}  // namespace

// Times inside are the stream's own time stamps, counted from the origin
// that the sound shares, so that frames are compared exactly.
struct VideoSource::State {
    FormatHandle format;
    CodecHandle codec;
    AVStream* stream = nullptr;
    VideoFacts facts;
    std::int64_t origin = 0;            // the time both streams count from
    std::int64_t nominal_duration = 1;  // one frame at the stream's frame rate

    FrameHandle shown{av_frame_alloc()};
    FrameHandle next{av_frame_alloc()};
    FrameHandle decoded{av_frame_alloc()};
    std::unique_ptr<StreamDecoder> decoder;
    std::int64_t shown_time = 0;
    std::int64_t shown_duration = 0;
    std::int64_t next_time = 0;
    std::int64_t next_duration = 0;
    bool started = false;
    bool next_valid = false;

    FrameScaler scaler;

    // The last time stamp at or before t seconds. Time stamps are rounded to
    // their time base (Matroska's to the millisecond) and picture times are
    // sums of doubles, so a frame counts from a little before its stamp on:
    // one tick of the time base, at most a 16th of a frame.
    std::int64_t stamp_at(double t) const;
    // Decodes the next good frame into `into` with its time and duration.
    // 1: a frame; 0: no more frames; negative: a read error.
    int decode(AVFrame* into, std::int64_t& time, std::int64_t& duration, std::int64_t previous_end);
    bool seek(double t);
    // Decodes the first frame to show at t into `shown`, as decode does.
    int start_at(double t);
};

std::int64_t VideoSource::State::stamp_at(double t) const
{
    const double ticks = t / av_q2d(stream->time_base) + std::min(1.0, static_cast<double>(nominal_duration) / 16.0);
    return static_cast<std::int64_t>(std::floor(ticks));
}

int VideoSource::State::decode(AVFrame* into, std::int64_t& time, std::int64_t& duration, std::int64_t previous_end)
{
    const int code = decoder->next(*decoded);
    if (code <= 0) return code;
    const std::int64_t stamp = decoded->best_effort_timestamp;
    time = stamp == AV_NOPTS_VALUE ? previous_end : stamp - origin;
    duration = decoded->pkt_duration > 0 ? decoded->pkt_duration : nominal_duration;
    av_frame_unref(into);
    av_frame_move_ref(into, decoded.get());
    return 1;
}

bool VideoSource::State::seek(double t)
{
    const std::int64_t stamp = t > 0.0 ? stamp_at(t) + origin : origin;
    if (av_seek_frame(format.get(), stream->index, stamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
    decoder->restart();
    return true;
}

int VideoSource::State::start_at(double t)
{
    // Decoding from the start to a late cut would waste time; a seek lands
    // on a key frame at or before it, in most containers. Where it lands
    // after (a transport stream seeks by bytes), it is tried again earlier,
    // back to the beginning.
    const std::int64_t wanted = stamp_at(t);
    bool sought = t > 1.0 && seek(t);
    for (double back = 1.0;; back *= 2.0) {
        const int code = decode(shown.get(), shown_time, shown_duration, 0);
        const bool late = sought && (code == 0 || (code > 0 && shown_time > wanted));
        if (!late) return code;
        sought = t - back > 0.0;
        if (!seek(sought ? t - back : 0.0)) return code;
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
    state->stream = first_video_stream(format);
    if (state->stream == nullptr) {
        error = "has no video stream";
        return nullptr;
    }
    AVStream& stream = *state->stream;
    for (unsigned k = 0; k < format.nb_streams; ++k)
        if (static_cast<int>(k) != stream.index) format.streams[k]->discard = AVDISCARD_ALL;
    state->codec = open_decoder(stream, error);
    if (!state->codec) return nullptr;
    state->decoder = std::make_unique<StreamDecoder>(format, *state->codec, stream.index);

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
    state->origin = media_origin(format, stream);
    // The video ends its own duration after its own start.
    const std::int64_t lead = stream.start_time != AV_NOPTS_VALUE ? stream.start_time - state->origin : 0;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        facts.duration = static_cast<double>(lead + stream.duration) * av_q2d(stream.time_base);
    else if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        facts.duration = static_cast<double>(format.duration) / AV_TIME_BASE;

    const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    const AVRational frame = rate.num > 0 && rate.den > 0 ? av_inv_q(rate) : AVRational{1, 30};
    state->nominal_duration = std::max<std::int64_t>(1, av_rescale_q(1, frame, stream.time_base));
    state->scaler.set_output({256, 192}, Framing::fit, facts.display_aspect, facts.rotation);
    return std::unique_ptr<VideoSource>(new VideoSource(std::move(state)));
}

const VideoFacts& VideoSource::facts() const { return state_->facts; }

void VideoSource::set_output(PictureSize size, Framing framing)
{
    state_->scaler.set_output(size, framing, state_->facts.display_aspect, state_->facts.rotation);
}

int VideoSource::skipped_frames() const { return state_->decoder->skipped(); }

void VideoSource::expect_pictures(double start, double rate)
{
    State& s = *state_;
    const double tick = av_q2d(s.stream->time_base);
    const double frame = static_cast<double>(s.nominal_duration) * tick;
    // A frame is unseen when the next picture time after it lies more than
    // one and a half frames on: the frame after it is shown then, or later.
    s.decoder->leave_out_unseen([&s, start, rate, tick, frame](std::int64_t stamp) {
        const double time = static_cast<double>(stamp - s.origin) * tick;
        const double next_picture = start + std::max(0.0, std::ceil((time - start) * rate - 1e-6)) / rate;
        return next_picture - time > 1.5 * frame;
    });
}

VideoSource::Result VideoSource::frame_at(double t, SourceFrame& out, std::string& error)
{
    State& s = *state_;
    if (!s.started) {
        s.started = true;
        const int code = s.start_at(t);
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
    const std::int64_t now = s.stamp_at(t);
    while (s.next_valid && s.next_time <= now) {
        std::swap(s.shown, s.next);
        s.shown_time = s.next_time;
        s.shown_duration = s.next_duration;
        s.next_valid = s.decode(s.next.get(), s.next_time, s.next_duration, s.shown_time + s.shown_duration) > 0;
    }
    if (!s.next_valid && now >= s.shown_time + s.shown_duration) return Result::end;
    error = s.scaler.scale(*s.shown, out);
    return error.empty() ? Result::frame : Result::error;
}
