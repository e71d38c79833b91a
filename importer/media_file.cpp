#include "media_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

void FormatCloser::operator()(AVFormatContext* context) const { avformat_close_input(&context); }
void CodecCloser::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }

std::string media_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    std::string result = text;
    if (!result.empty()) result[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(result[0])));
    return result;
}

FormatHandle open_media_file(const std::string& path, std::string& error)
{
    // FFmpeg's own log would repeat what the messages here say, less clearly.
    av_log_set_level(AV_LOG_QUIET);
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0) {
        error = std::strerror(errno);
        error[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(error[0])));
        return nullptr;
    }
    if (S_ISDIR(facts.st_mode)) {
        error = "is a folder";
        return nullptr;
    }
    if (!S_ISREG(facts.st_mode)) {
        // A pipe or device would make the prober wait or read forever.
        error = "is not a regular file";
        return nullptr;
    }
    if (facts.st_size == 0) {
        error = "file is empty";
        return nullptr;
    }
    AVFormatContext* context = nullptr;
    // Only files: a name such as "concat:..." or a URL is never a protocol.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    int code = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (code < 0) {
        error = code == AVERROR_INVALIDDATA ? "not a video or sound file FFmpeg can read"
                                            : media_error_text(code);
        return nullptr;
    }
    FormatHandle handle(context);
    code = avformat_find_stream_info(context, nullptr);
    if (code < 0) {
        error = "cannot read its streams (" + media_error_text(code) + ")";
        return nullptr;
    }
    return handle;
}

AVStream* first_video_stream(const AVFormatContext& format)
{
    for (unsigned k = 0; k < format.nb_streams; ++k)
        if (format.streams[k]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (format.streams[k]->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            return format.streams[k];
    return nullptr;
}

AVStream* first_audio_stream(const AVFormatContext& format)
{
    for (unsigned k = 0; k < format.nb_streams; ++k)
        if (format.streams[k]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return format.streams[k];
    return nullptr;
}

std::int64_t media_origin(const AVFormatContext& format, const AVStream& in)
{
    std::int64_t earliest = AV_NOPTS_VALUE;
    for (const AVStream* stream : {first_video_stream(format), first_audio_stream(format)}) {
        if (stream == nullptr || stream->start_time == AV_NOPTS_VALUE) continue;
        // Sound is heard from after the encoder's delay, which the decoder drops.
        const std::int64_t delay =
            stream->codecpar->sample_rate > 0
                ? av_rescale_q(stream->codecpar->initial_padding, AVRational{1, stream->codecpar->sample_rate},
                               stream->time_base)
                : 0;
        const std::int64_t start = av_rescale_q(stream->start_time + delay, stream->time_base, in.time_base);
        if (earliest == AV_NOPTS_VALUE || start < earliest) earliest = start;
    }
    if (earliest != AV_NOPTS_VALUE) return earliest;
    if (format.start_time != AV_NOPTS_VALUE) return av_rescale_q(format.start_time, AVRational{1, AV_TIME_BASE}, in.time_base);
    return 0;
}

CodecHandle open_decoder(const AVStream& stream, std::string& error)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr) {
        error = std::string("no decoder for its ") + av_get_media_type_string(stream.codecpar->codec_type) +
                " codec \"" + avcodec_get_name(stream.codecpar->codec_id) + "\"";
        return nullptr;
    }
    CodecHandle context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) {
        error = "out of memory";
        return nullptr;
    }
    context->thread_count = 0;  // as many threads as cores
    context->pkt_timebase = stream.time_base;
    if (const int code = avcodec_open2(context.get(), codec, nullptr); code < 0) {
        error = std::string("cannot open the ") + avcodec_get_name(stream.codecpar->codec_id) + " decoder (" +
                media_error_text(code) + ")";
        return nullptr;
    }
    return context;
}

StreamDecoder::StreamDecoder(AVFormatContext& format, AVCodecContext& codec, int stream_index)
    : format_(format), codec_(codec), stream_index_(stream_index), packet_(av_packet_alloc())
{
}

StreamDecoder::~StreamDecoder() { av_packet_free(&packet_); }

void StreamDecoder::restart()
{
    avcodec_flush_buffers(&codec_);
    input_ended_ = false;
    awaiting_key_ = true;
    passed_over_ = 0;
}

int StreamDecoder::next(AVFrame& frame)
{
    // A decoder that refuses everything of a huge file must not spin forever.
    constexpr int most_failures_in_a_row = 100000;
    int failures = 0;
    for (;;) {
        int code = avcodec_receive_frame(&codec_, &frame);
        if (code == 0) {
            if ((frame.flags & AV_FRAME_FLAG_CORRUPT) == 0 && frame.decode_error_flags == 0) return 1;
            ++skipped_;
            av_frame_unref(&frame);
            continue;
        }
        if (code == AVERROR_EOF) return 0;
        if (code != AVERROR(EAGAIN)) {
            // A frame the decoder gave up on; the ones after it may still be good.
            ++skipped_;
            if (++failures > most_failures_in_a_row) return code;
            continue;
        }
        if (input_ended_) {
            avcodec_send_packet(&codec_, nullptr);
            continue;
        }
        code = av_read_frame(&format_, packet_);
        if (code < 0) {
            // The end, or a file cut short: what was read still plays.
            input_ended_ = true;
            continue;
        }
        // A container that marks no key frames at all is not waited on for long.
        constexpr int most_packets_before_a_key = 600;
        if (packet_->stream_index == stream_index_ && awaiting_key_ && (packet_->flags & AV_PKT_FLAG_KEY) == 0 &&
            ++passed_over_ < most_packets_before_a_key) {
            av_packet_unref(packet_);
            continue;
        }
        if (packet_->stream_index == stream_index_) {
            awaiting_key_ = false;
            if (unseen_)
                codec_.skip_frame = packet_->pts != AV_NOPTS_VALUE && unseen_(packet_->pts) ? AVDISCARD_NONREF
                                                                                           : AVDISCARD_DEFAULT;
            const int sent = avcodec_send_packet(&codec_, packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN)) ++skipped_;
        }
        av_packet_unref(packet_);
    }
}
