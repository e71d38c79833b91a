#pragma once
// What the FFmpeg readers share: an opened container with its streams
// probed, freed when it goes, and FFmpeg's error codes in plain words.
#include <memory>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;

struct FormatCloser {
    void operator()(AVFormatContext* context) const;
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const;
};
using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecCloser>;

// FFmpeg's text for an error code, such as "Invalid data found when
// processing input".
std::string media_error_text(int code);

// Opens path and reads its stream information. On failure returns nothing
// and sets error to what is wrong (without the path).
FormatHandle open_media_file(const std::string& path, std::string& error);

// An opened decoder for the stream, or nothing with error set.
CodecHandle open_decoder(const AVStream& stream, std::string& error);
