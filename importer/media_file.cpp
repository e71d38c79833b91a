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
