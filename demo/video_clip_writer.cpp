#include "video_clip_writer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

std::string error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = av_packet_alloc();
    std::int64_t video_offset = 0;  // in the stream's time base, once the header is written
    std::int64_t audio_offset = 0;
    SwsContext* scaler = nullptr;
    ~Output()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        if (format != nullptr) {
            if ((format->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Sends one frame (or the flush, when frame is null) and writes every packet
// the encoder gives back.
std::string encode(Output& out, AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
{
    const std::int64_t offset = stream == out.video_stream ? out.video_offset : out.audio_offset;
    int code = avcodec_send_frame(codec, frame);
    if (code < 0) return "cannot encode: " + error_text(code);
    for (;;) {
        code = avcodec_receive_packet(codec, out.packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
        if (code < 0) return "cannot encode: " + error_text(code);
        av_packet_rescale_ts(out.packet, codec->time_base, stream->time_base);
        if (out.packet->pts != AV_NOPTS_VALUE) out.packet->pts += offset;
        if (out.packet->dts != AV_NOPTS_VALUE) out.packet->dts += offset;
        out.packet->stream_index = stream->index;
        code = av_interleaved_write_frame(out.format, out.packet);
        if (code < 0) return "cannot write: " + error_text(code);
    }
}

std::string open_encoder(Output& out, const std::string& name, AVCodecContext*& codec, AVStream*& stream)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name(name.c_str());
    if (encoder == nullptr) return "no encoder \"" + name + "\"";
    stream = avformat_new_stream(out.format, nullptr);
    codec = avcodec_alloc_context3(encoder);
    if (stream == nullptr || codec == nullptr) return "out of memory";
    return {};
}

std::string add_video(Output& out, const ClipFormat& clip)
{
    if (std::string error = open_encoder(out, clip.video_codec, out.video, out.video_stream); !error.empty())
        return error;
    AVCodecContext* c = out.video;
    c->width = clip.width;
    c->height = clip.height;
    c->time_base = AVRational{1, clip.frames_per_second};
    c->framerate = AVRational{clip.frames_per_second, 1};
    c->sample_aspect_ratio = AVRational{clip.sample_aspect_num, clip.sample_aspect_den};
    c->gop_size = clip.gop_size;
    if (clip.interlaced) c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    c->bit_rate = 4000000;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    if (const AVPixelFormat* formats = c->codec->pix_fmts; formats != nullptr && *formats != AV_PIX_FMT_NONE) {
        bool has_420 = false;
        for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) has_420 = has_420 || *f == AV_PIX_FMT_YUV420P;
        if (!has_420) c->pix_fmt = *formats;
    }
    if ((out.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    int code = avcodec_open2(c, c->codec, nullptr);
    if (code < 0) return "cannot open the video encoder: " + error_text(code);
    avcodec_parameters_from_context(out.video_stream->codecpar, c);
    out.video_stream->time_base = clip.time_base_hz > 0 ? AVRational{1, clip.time_base_hz} : c->time_base;
    if (clip.interlaced) out.video_stream->codecpar->field_order = AV_FIELD_TT;
    out.video_stream->sample_aspect_ratio = c->sample_aspect_ratio;
    if (clip.rotation != 0) {
        auto* matrix = reinterpret_cast<std::int32_t*>(
            av_stream_new_side_data(out.video_stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
        if (matrix == nullptr) return "out of memory";
        av_display_rotation_set(matrix, static_cast<double>(clip.rotation));
    }
    out.frame = av_frame_alloc();
    out.frame->format = c->pix_fmt;
    out.frame->width = c->width;
    out.frame->height = c->height;
    out.frame->interlaced_frame = clip.interlaced ? 1 : 0;
    out.frame->top_field_first = clip.interlaced ? 1 : 0;
    code = av_frame_get_buffer(out.frame, 0);
    if (code < 0) return "out of memory";
    out.scaler = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGB24, clip.width, clip.height, c->pix_fmt,
                                SWS_BICUBIC, nullptr, nullptr, nullptr);
    return out.scaler == nullptr ? "cannot convert pictures for the encoder" : "";
}

std::string add_audio(Output& out, const ClipFormat& clip)
{
    if (std::string error = open_encoder(out, clip.audio_codec, out.audio, out.audio_stream); !error.empty())
        return error;
    AVCodecContext* c = out.audio;
    c->sample_rate = clip.sample_rate;
    av_channel_layout_default(&c->ch_layout, clip.channels);
    c->sample_fmt = c->codec->sample_fmts != nullptr ? c->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->bit_rate = 128000;
    c->time_base = AVRational{1, clip.sample_rate};
    if ((out.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int code = avcodec_open2(c, c->codec, nullptr);
    if (code < 0) return "cannot open the sound encoder: " + error_text(code);
    avcodec_parameters_from_context(out.audio_stream->codecpar, c);
    out.audio_stream->time_base = c->time_base;
    return {};
}

// One block of sound samples, in the encoder's sample format.
std::string write_sound_block(Output& out, const SoundMaker& sound, long long first, int count)
{
    AVCodecContext* c = out.audio;
    AVFrame* frame = av_frame_alloc();
    frame->format = c->sample_fmt;
    frame->nb_samples = count;
    frame->sample_rate = c->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return "out of memory";
    }
    const int channels = c->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(c->sample_fmt) != 0;
    const auto format = static_cast<AVSampleFormat>(av_get_packed_sample_fmt(c->sample_fmt));
    for (int k = 0; k < count; ++k)
        for (int ch = 0; ch < channels; ++ch) {
            const double value = std::clamp(sound(ch, first + k), -1.0, 1.0);
            const int index = planar ? k : k * channels + ch;
            std::uint8_t* plane = frame->extended_data[planar ? ch : 0];
            if (format == AV_SAMPLE_FMT_FLT) reinterpret_cast<float*>(plane)[index] = static_cast<float>(value);
            else if (format == AV_SAMPLE_FMT_S32)
                reinterpret_cast<std::int32_t*>(plane)[index] = static_cast<std::int32_t>(value * 2147483000.0);
            else reinterpret_cast<std::int16_t*>(plane)[index] = static_cast<std::int16_t>(std::lround(value * 32767.0));
        }
    frame->pts = first;
    std::string error = encode(out, c, out.audio_stream, frame);
    av_frame_free(&frame);
    return error;
}

}  // namespace

std::string write_video_clip(const std::string& path, const ClipFormat& clip, const PictureMaker& pictures,
                             const SoundMaker& sound)
{
    av_log_set_level(AV_LOG_ERROR);
    Output out;
    int code = avformat_alloc_output_context2(&out.format, nullptr, nullptr, path.c_str());
    if (code < 0 || out.format == nullptr) return "no container for " + path;
    if (std::string error = add_video(out, clip); !error.empty()) return error;
    const bool with_sound = !clip.audio_codec.empty();
    if (with_sound)
        if (std::string error = add_audio(out, clip); !error.empty()) return error;
    if ((out.format->oformat->flags & AVFMT_NOFILE) == 0) {
        code = avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (code < 0) return "cannot create " + path + ": " + error_text(code);
    }
    code = avformat_write_header(out.format, nullptr);
    if (code < 0) return "cannot write the header of " + path + ": " + error_text(code);
    // The muxer has settled each stream's time base by now.
    const auto seconds_in = [](double seconds, const AVStream* stream) {
        return av_rescale_q(std::llround(seconds * 1e6), AVRational{1, 1000000}, stream->time_base);
    };
    out.video_offset = seconds_in(clip.video_start, out.video_stream);
    if (with_sound) out.audio_offset = seconds_in(clip.audio_start, out.audio_stream);

    RgbPicture picture(clip.width, clip.height);
    const int block = with_sound && out.audio->frame_size > 0 ? out.audio->frame_size : 1024;
    long long sound_written = 0;
    for (int index = 0; index < clip.frame_count; ++index) {
        pictures(index, picture);
        if (av_frame_make_writable(out.frame) < 0) return "out of memory";
        const std::uint8_t* source[1] = {picture.rgb.data()};
        const int stride[1] = {clip.width * 3};
        sws_scale(out.scaler, source, stride, 0, clip.height, out.frame->data, out.frame->linesize);
        out.frame->pts = index;
        if (std::string error = encode(out, out.video, out.video_stream, out.frame); !error.empty()) return error;
        // The sound keeps pace with the pictures, so the file interleaves.
        const long long sound_due = static_cast<long long>(index + 1) * clip.sample_rate / clip.frames_per_second;
        while (with_sound && sound_written + block <= sound_due) {
            if (std::string error = write_sound_block(out, sound, sound_written, block); !error.empty()) return error;
            sound_written += block;
        }
    }
    if (std::string error = encode(out, out.video, out.video_stream, nullptr); !error.empty()) return error;
    if (with_sound) {
        const long long total = static_cast<long long>(clip.frame_count) * clip.sample_rate / clip.frames_per_second;
        // The last block is padded out to the encoder's size where it needs one.
        const bool fixed_size = (out.audio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) == 0 &&
                                out.audio->frame_size > 0;
        while (sound_written < total) {
            const int count = fixed_size ? block : static_cast<int>(std::min<long long>(block, total - sound_written));
            if (std::string error = write_sound_block(out, sound, sound_written, count); !error.empty()) return error;
            sound_written += count;
        }
        if (std::string error = encode(out, out.audio, out.audio_stream, nullptr); !error.empty()) return error;
    }
    code = av_write_trailer(out.format);
    return code < 0 ? "cannot finish " + path + ": " + error_text(code) : "";
}
