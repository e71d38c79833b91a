#pragma once
// What the FFmpeg readers share: an opened container with its streams
// probed, freed when it goes, and FFmpeg's error codes in plain words.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVPacket;
struct AVFrame;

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

// The streams the readers take: the first video stream that is not a cover
// picture, the first audio stream; nothing when the file has none.
AVStream* first_video_stream(const AVFormatContext& format);
AVStream* first_audio_stream(const AVFormatContext& format);

// The moment the pictures and the sound both count their time from, in the
// stream's time base: the earlier start of those two streams as played
// (they seldom start together: sound priming, a delayed track, a transport
// stream's clock), else the container's start, else 0.
std::int64_t media_origin(const AVFormatContext& format, const AVStream& in);

// An opened decoder for the stream, or nothing with error set.
CodecHandle open_decoder(const AVStream& stream, std::string& error);

// Feeds a decoder the packets of its stream and takes its frames one by one.
// Damaged packets and frames are skipped and counted, so that one bad spot
// costs a frame, not the whole file; a file cut short ends where it ends.
class StreamDecoder {
public:
    StreamDecoder(AVFormatContext& format, AVCodecContext& codec, int stream_index);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // The next good frame into frame: 1; no more frames: 0; a decoder that
    // only fails: a negative FFmpeg error code.
    int next(AVFrame& frame);
    // After a seek: the decoder forgets what it held, the input goes on
    // from the next key frame (a seek may land between two, and the frames
    // before the next one would be built on pictures never decoded).
    void restart();
    int skipped() const { return skipped_; }
    // Packets whose time stamp this says no one will look at are decoded
    // only as far as later frames need them: a frame that no other frame
    // refers to is left out.
    void leave_out_unseen(std::function<bool(std::int64_t stamp)> unseen) { unseen_ = std::move(unseen); }

private:
    AVFormatContext& format_;
    AVCodecContext& codec_;
    int stream_index_;
    AVPacket* packet_;
    bool input_ended_ = false;
    bool awaiting_key_ = false;
    int passed_over_ = 0;  // packets left out while awaiting a key frame
    std::function<bool(std::int64_t)> unseen_;
    int skipped_ = 0;
};
