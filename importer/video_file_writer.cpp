/*
 * Encodes RGB pictures and float sound through FFmpeg and muxes both into one file.
 * open_video_file builds the writer and calls open, which sets up the streams before it writes the
 * header. add_picture converts and encodes its picture at once, while add_sound only queues
 * samples; add_picture and finish take blocks from that queue, paced by the number of pictures so
 * far. Both streams pass through encode, which turns encoder time into stream time. finish comes
 * last, as it flushes the encoders and writes the trailer.
 */
#include "video_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

#include "background_video_writer.h"

namespace {

std::string error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Owns every FFmpeg object it holds except the two streams, which belong to file_ and go with it.
class FfmpegVideoFileWriter final : public VideoFileWriter {
public:
    FfmpegVideoFileWriter(const std::string& path, const VideoFileFormat& format) : path_(path), format_(format) {}
    ~FfmpegVideoFileWriter() override
    {
        // Each of these calls accepts null, so a writer whose open stopped halfway is released the
        // same way as a complete one.
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        av_frame_free(&picture_);
        av_frame_free(&sound_);
        av_packet_free(&packet_);
        sws_freeContext(scaler_);
        if (file_ != nullptr) {
            // finish has already closed the file and set pb to null when it succeeded; closing
            // again then does nothing.
            if ((file_->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&file_->pb);
            avformat_free_context(file_);
        }
    }
    FfmpegVideoFileWriter(const FfmpegVideoFileWriter&) = delete;
    FfmpegVideoFileWriter& operator=(const FfmpegVideoFileWriter&) = delete;

    std::string open();
    std::string add_picture(const std::uint8_t* rgb) override;
    std::string add_sound(std::span<const float> samples) override;
    std::string finish() override;

private:
    std::string open_encoder(const std::string& name, AVCodecContext*& codec, AVStream*& stream);
    std::string add_video();
    std::string add_audio();
    std::string encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    std::string write_sound_block(int count);
    bool blocky() const { return format_.pixel_scale > 1; }
    void enlarge_into_yuv(const std::uint8_t* rgb);
    // Sound samples (per channel) due by the end of the pictures so far.
    long long sound_due() const
    {
        // Computed from the whole picture count each time, multiplying before dividing, so
        // rounding never accumulates. At 44100 Hz and 1/30 s a picture, 3 pictures give 3 * 1 *
        // 44100 / 30 = 4410 samples.
        return static_cast<long long>(pictures_) * format_.picture_seconds_num * format_.sample_rate /
               format_.picture_seconds_den;
    }

    std::string path_;
    VideoFileFormat format_;
    AVFormatContext* file_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* video_stream_ = nullptr;
    AVStream* audio_stream_ = nullptr;
    std::int64_t video_offset_ = 0;  // the starts, in the streams' time bases
    std::int64_t audio_offset_ = 0;
    AVFrame* picture_ = nullptr;
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = av_packet_alloc();
    SwsContext* scaler_ = nullptr;
    long long pictures_ = 0;
    long long sound_written_ = 0;  // samples per channel sent to the encoder
    std::vector<float> pending_;   // interleaved samples not yet sent
    int block_ = 1024;             // samples per channel in one sound frame
    std::vector<std::uint8_t> luma_, blue_, red_;  // of each pixel handed in
    std::vector<int> column_;
};

// BT.601 with studio range, as the stream is marked, rounded to nearest.
std::uint8_t studio_luma(int r, int g, int b) { return static_cast<std::uint8_t>((16829 * r + 33039 * g + 6416 * b + (16 << 16) + 32768) >> 16); }
// The three weights sum to zero, so any grey gives exactly 128. Pure blue gives 240 and pure
// yellow 16, the ends of the studio range, so the sum stays positive before the shift.
std::uint8_t studio_blue(int r, int g, int b) { return static_cast<std::uint8_t>((-9714 * r - 19070 * g + 28784 * b + (128 << 16) + 32768) >> 16); }
std::uint8_t studio_red(int r, int g, int b) { return static_cast<std::uint8_t>((28784 * r - 24103 * g - 4681 * b + (128 << 16) + 32768) >> 16); }

// Each pixel handed in becomes a scale x scale block of the picture: its
// luma repeated, and each chroma sample (one per 2 x 2) that of the pixel
// under the sample's top-left corner, so that no colour bleeds into the
// next block. The colours are converted once per pixel handed in.
void FfmpegVideoFileWriter::enlarge_into_yuv(const std::uint8_t* rgb)
{
    const int scale = format_.pixel_scale;
    // Width and height must be whole multiples of the scale, since x / scale and y / scale below
    // index arrays of just across * down pixels. A 768 x 576 picture at scale 3 takes 256 x 192
    // pixels.
    const int across = format_.width / scale;
    const int down = format_.height / scale;
    const std::size_t count = static_cast<std::size_t>(across * down);
    luma_.resize(count);
    blue_.resize(count);
    red_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const int r = rgb[3 * k], g = rgb[3 * k + 1], b = rgb[3 * k + 2];
        luma_[k] = studio_luma(r, g, b);
        blue_[k] = studio_blue(r, g, b);
        red_[k] = studio_red(r, g, b);
    }
    // Which pixel handed in each column of the picture (and of its chroma)
    // shows.
    column_.resize(static_cast<std::size_t>(format_.width));
    // At scale 3, columns 0 to 2 show pixel 0 and columns 3 to 5 show pixel 1. The table spares a
    // division per pixel in the loops below.
    for (int x = 0; x < format_.width; ++x) column_[static_cast<std::size_t>(x)] = x / scale;
    for (int y = 0; y < format_.height; ++y) {
        std::uint8_t* row = picture_->data[0] + static_cast<std::ptrdiff_t>(y) * picture_->linesize[0];
        // Only the first line of each block is built; the others copy the line above, which is
        // already complete. Lines lie linesize bytes apart, which may be more than the width, so
        // only the width is copied.
        if (y % scale != 0) {
            std::memcpy(row, row - picture_->linesize[0], static_cast<std::size_t>(format_.width));
            continue;
        }
        const std::uint8_t* from = &luma_[static_cast<std::size_t>((y / scale) * across)];
        for (int x = 0; x < format_.width; ++x) row[x] = from[column_[static_cast<std::size_t>(x)]];
    }
    for (int y = 0; y < format_.height / 2; ++y) {
        std::uint8_t* u = picture_->data[1] + static_cast<std::ptrdiff_t>(y) * picture_->linesize[1];
        std::uint8_t* v = picture_->data[2] + static_cast<std::ptrdiff_t>(y) * picture_->linesize[2];
        const std::size_t source_row = static_cast<std::size_t>((2 * y / scale) * across);
        const std::uint8_t* blue = &blue_[source_row];
        const std::uint8_t* red = &red_[source_row];
        for (int x = 0; x < format_.width / 2; ++x) {
            const int at = column_[static_cast<std::size_t>(2 * x)];
            u[x] = blue[at];
            v[x] = red[at];
        }
    }
}

// Sends one frame (or the flush, when frame is null) and writes every packet
// the encoder gives back.
std::string FfmpegVideoFileWriter::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
{
    // The loop below empties the encoder after each send, so it has room for the next frame. After
    // a null frame the encoder accepts no more.
    int code = avcodec_send_frame(codec, frame);
    if (code < 0) return "cannot encode: " + error_text(code);
    for (;;) {
        code = avcodec_receive_packet(codec, packet_);
        // EAGAIN means the encoder wants another frame before it gives more, and EOF that a flush
        // is complete. Either one ends this call successfully, perhaps without a packet, as
        // encoders may hold frames back.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
        if (code < 0) return "cannot encode: " + error_text(code);
        // The encoder counts pictures or samples, the stream whatever its muxer chose: picture 1
        // at 1/30 s becomes 3000 in a 1/90000 time base. The offsets are in stream units, so they
        // are added only after this step.
        av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        const std::int64_t offset = stream == video_stream_ ? video_offset_ : audio_offset_;
        // AV_NOPTS_VALUE is a marker, not a time; adding an offset would turn it into a false time
        // stamp.
        if (packet_->pts != AV_NOPTS_VALUE) packet_->pts += offset;
        if (packet_->dts != AV_NOPTS_VALUE) packet_->dts += offset;
        packet_->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves packet_ blank, so the one packet
        // serves for every write. It may hold packets back to put the two streams in order of
        // time.
        code = av_interleaved_write_frame(file_, packet_);
        if (code < 0) return "cannot write: " + error_text(code);
    }
}

std::string FfmpegVideoFileWriter::open_encoder(const std::string& name, AVCodecContext*& codec, AVStream*& stream)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name(name.c_str());
    if (encoder == nullptr) return "no encoder \"" + name + "\"";
    // codec and stream are references to the members, so whatever was created before a failure is
    // still released by the destructor.
    stream = avformat_new_stream(file_, nullptr);
    codec = avcodec_alloc_context3(encoder);
    if (stream == nullptr || codec == nullptr) return "out of memory";
    return {};
}

std::string FfmpegVideoFileWriter::add_video()
{
    if (std::string error = open_encoder(format_.video_codec, video_, video_stream_); !error.empty()) return error;
    AVCodecContext* c = video_;
    c->width = format_.width;
    c->height = format_.height;
    // One unit of encoder time is one picture, which lets add_picture use a plain count as the
    // time stamp. The frame rate is the same fraction inverted.
    c->time_base = AVRational{format_.picture_seconds_num, format_.picture_seconds_den};
    c->framerate = AVRational{format_.picture_seconds_den, format_.picture_seconds_num};
    c->sample_aspect_ratio = AVRational{format_.sample_aspect_num, format_.sample_aspect_den};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // The encoder's list ends with AV_PIX_FMT_NONE. 4:2:0 is kept where the list has it, otherwise
    // the encoder's first format is taken.
    if (const AVPixelFormat* formats = c->codec->pix_fmts; formats != nullptr && *formats != AV_PIX_FMT_NONE) {
        bool has_420 = false;
        for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) has_420 = has_420 || *f == AV_PIX_FMT_YUV420P;
        if (!has_420) c->pix_fmt = *formats;
    }
    // These marks must agree with the studio_ functions, whose weights are BT.601 in studio range;
    // a player would show shifted colours if only one side changed.
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->color_range = AVCOL_RANGE_MPEG;
    if (blocky()) {
        // A keyframe every two seconds or so; quality set by a constant
        // rate factor so low that the flat blocks come back as they went in,
        // and the fastest preset, as most of a screen stays as it was.
        c->gop_size = 2 * format_.picture_seconds_den / std::max(1, format_.picture_seconds_num);
        // Zero lets FFmpeg choose the number of threads.
        c->thread_count = 0;
        // The results of av_opt_set are not checked, so an encoder without such an option simply
        // goes on without it.
        av_opt_set(c->priv_data, "crf", "8", 0);
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    } else {
        c->gop_size = 12;
        c->bit_rate = 4000000;
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
    }
    // Comes after both branches so that the caller's key frame distance replaces either default.
    if (format_.gop_size > 0) c->gop_size = format_.gop_size;
    if (format_.interlaced) c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    // Has to be set before avcodec_open2, because the encoder makes its headers there; such
    // containers keep them in the file's header rather than in the packets.
    if ((file_->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(c, c->codec, nullptr);
    if (code < 0) return "cannot open the video encoder: " + error_text(code);
    // Copied after opening, so that the headers the encoder has just made go along.
    avcodec_parameters_from_context(video_stream_->codecpar, c);
    // Only a wish: avformat_write_header may settle on another time base, so encode reads the
    // stream's value for each packet.
    video_stream_->time_base = format_.time_base_hz > 0 ? AVRational{1, format_.time_base_hz} : c->time_base;
    // Set after the parameters are copied, as the copy would overwrite it.
    if (format_.interlaced) video_stream_->codecpar->field_order = AV_FIELD_TT;
    video_stream_->avg_frame_rate = c->framerate;
    video_stream_->sample_aspect_ratio = c->sample_aspect_ratio;
    // The pixels are not turned; the rotation travels as a 3 x 3 matrix beside the stream, and
    // must be there before the header is written.
    if (format_.rotation != 0) {
        auto* matrix = reinterpret_cast<std::int32_t*>(
            av_stream_new_side_data(video_stream_, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
        if (matrix == nullptr) return "out of memory";
        av_display_rotation_set(matrix, static_cast<double>(format_.rotation));
    }
    picture_ = av_frame_alloc();
    if (picture_ == nullptr) return "out of memory";
    picture_->format = c->pix_fmt;
    picture_->width = c->width;
    picture_->height = c->height;
    picture_->interlaced_frame = format_.interlaced ? 1 : 0;
    picture_->top_field_first = format_.interlaced ? 1 : 0;
    if (av_frame_get_buffer(picture_, 0) < 0) return "out of memory";
    if (blocky()) {
        // enlarge_into_yuv fills three 8-bit planes with halved chroma directly, so no other
        // format will do, and no scaler is needed.
        if (c->pix_fmt != AV_PIX_FMT_YUV420P) return "the video encoder takes no 4:2:0 pictures";
        return {};
    }
    // Both sizes are the same, so this converts only the pixel format.
    scaler_ = sws_getContext(format_.width, format_.height, AV_PIX_FMT_RGB24, format_.width, format_.height,
                             c->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    return scaler_ == nullptr ? "cannot convert pictures for the encoder" : "";
}

std::string FfmpegVideoFileWriter::add_audio()
{
    if (std::string error = open_encoder(format_.audio_codec, audio_, audio_stream_); !error.empty()) return error;
    AVCodecContext* c = audio_;
    c->sample_rate = format_.sample_rate;
    av_channel_layout_default(&c->ch_layout, format_.channels);
    // Takes the encoder's first format, or 16-bit where it lists none; write_sound_block converts
    // the queued floats to it.
    c->sample_fmt = c->codec->sample_fmts != nullptr ? c->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->bit_rate = format_.audio_bit_rate;
    c->time_base = AVRational{1, format_.sample_rate};
    if ((file_->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int code = avcodec_open2(c, c->codec, nullptr);
    if (code < 0) return "cannot open the sound encoder: " + error_text(code);
    avcodec_parameters_from_context(audio_stream_->codecpar, c);
    audio_stream_->time_base = c->time_base;
    // A frame size of 0 means the encoder takes any number of samples, as PCM does, and block_
    // then keeps its 1024.
    if (c->frame_size > 0) block_ = c->frame_size;
    sound_ = av_frame_alloc();
    return sound_ == nullptr ? "out of memory" : "";
}

std::string FfmpegVideoFileWriter::open()
{
    av_log_set_level(AV_LOG_ERROR);
    int code = avformat_alloc_output_context2(
        &file_, nullptr, format_.container.empty() ? nullptr : format_.container.c_str(), path_.c_str());
    if (code < 0 || file_ == nullptr) return "no container for " + path_;
    if (std::string error = add_video(); !error.empty()) return error;
    if (!format_.audio_codec.empty())
        if (std::string error = add_audio(); !error.empty()) return error;
    // Formats flagged AVFMT_NOFILE do their own input and output, so pb is opened, and later
    // closed, only for the others.
    if ((file_->oformat->flags & AVFMT_NOFILE) == 0) {
        code = avio_open(&file_->pb, path_.c_str(), AVIO_FLAG_WRITE);
        if (code < 0) return "cannot create " + path_ + ": " + error_text(code);
    }
    code = avformat_write_header(file_, nullptr);
    if (code < 0) return "cannot write the header of " + path_ + ": " + error_text(code);
    // The muxer has settled each stream's time base by now.
    const auto seconds_in = [](double seconds, const AVStream* stream) {
        // Goes by way of whole microseconds: 0.5 s becomes 500000, which is 45000 in a 1/90000
        // time base.
        return av_rescale_q(std::llround(seconds * 1e6), AVRational{1, 1000000}, stream->time_base);
    };
    video_offset_ = seconds_in(format_.video_start, video_stream_);
    if (audio_stream_ != nullptr) audio_offset_ = seconds_in(format_.audio_start, audio_stream_);
    return {};
}

// The first count samples of pending_ (zeros where it holds fewer), in the
// encoder's sample format.
std::string FfmpegVideoFileWriter::write_sound_block(int count)
{
    AVCodecContext* c = audio_;
    // The encoder may still refer to the last block, so each block gets a new buffer. This also
    // clears the frame's fields, which is why they are all set again before the buffer is
    // allocated.
    av_frame_unref(sound_);
    sound_->format = c->sample_fmt;
    sound_->nb_samples = count;
    sound_->sample_rate = c->sample_rate;
    av_channel_layout_copy(&sound_->ch_layout, &c->ch_layout);
    if (av_frame_get_buffer(sound_, 0) < 0) return "out of memory";
    const int channels = c->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(c->sample_fmt) != 0;
    // Dropping the planar part of the format lets one comparison below serve both layouts.
    const auto sample_format = static_cast<AVSampleFormat>(av_get_packed_sample_fmt(c->sample_fmt));
    const std::size_t held = pending_.size();
    for (int k = 0; k < count; ++k)
        for (int ch = 0; ch < channels; ++ch) {
            const std::size_t at = static_cast<std::size_t>(k * channels + ch);
            // Without the clamp, loud samples would overflow the integer formats. Both integer
            // factors keep 1.0 within their type.
            const float value = at < held ? std::clamp(pending_[at], -1.0f, 1.0f) : 0.0f;
            // For stereo, sample 5 of channel 1 goes to index 5 of plane 1 when planar, and to
            // index 11 of plane 0 when interleaved.
            const int index = planar ? k : k * channels + ch;
            std::uint8_t* plane = sound_->extended_data[planar ? ch : 0];
            if (sample_format == AV_SAMPLE_FMT_FLT) reinterpret_cast<float*>(plane)[index] = value;
            else if (sample_format == AV_SAMPLE_FMT_S32)
                reinterpret_cast<std::int32_t*>(plane)[index] =
                    static_cast<std::int32_t>(static_cast<double>(value) * 2147483000.0);
            else
                reinterpret_cast<std::int16_t*>(plane)[index] =
                    static_cast<std::int16_t>(std::lround(static_cast<double>(value) * 32767.0));
        }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(
                                                            std::min(held, static_cast<std::size_t>(count * channels))));
    // The time stamp is the index of the block's first sample, so it is taken before the count
    // moves on. Padding counts as well.
    sound_->pts = sound_written_;
    sound_written_ += count;
    return encode(c, audio_stream_, sound_);
}

std::string FfmpegVideoFileWriter::add_picture(const std::uint8_t* rgb)
{
    // The encoder may still hold the last picture's buffer; this moves picture_ to a copy in that
    // case, so drawing doesn't alter a picture waiting to be encoded.
    if (av_frame_make_writable(picture_) < 0) return "out of memory";
    if (blocky()) {
        enlarge_into_yuv(rgb);
    } else {
        const std::uint8_t* source[1] = {rgb};
        // Rows are tightly packed, 3 bytes a pixel with no padding between them.
        const int stride[1] = {format_.width * 3};
        sws_scale(scaler_, source, stride, 0, format_.height, picture_->data, picture_->linesize);
    }
    picture_->pts = pictures_++;
    if (std::string error = encode(video_, video_stream_, picture_); !error.empty()) return error;
    // The sound keeps pace with the pictures, so the file interleaves.
    if (audio_ == nullptr) return {};
    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    // A block goes out only when it is full and ends within the pictures so far. With 1024-sample
    // blocks, 1470 samples due after one picture allow one block; 2940 after two allow a second,
    // but not a third, which would end at 3072.
    while (pending_.size() >= static_cast<std::size_t>(block_) * channels && sound_written_ + block_ <= sound_due())
        if (std::string error = write_sound_block(block_); !error.empty()) return error;
    return {};
}

std::string FfmpegVideoFileWriter::add_sound(std::span<const float> samples)
{
    if (audio_ == nullptr) return {};
    // The samples are copied, so the caller may reuse its buffer. Sound ahead of the pictures
    // waits here.
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    return {};
}

std::string FfmpegVideoFileWriter::finish()
{
    if (std::string error = encode(video_, video_stream_, nullptr); !error.empty()) return error;
    if (audio_ != nullptr) {
        const long long total = sound_due();
        // The last block is padded out to the encoder's size where it needs one.
        const bool fixed_size = (audio_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) == 0 &&
                                audio_->frame_size > 0;
        // Runs until the sound reaches the pictures' end, with zeros where the queue runs out;
        // samples beyond that end stay unsent. With 1470 due and 1024 sent, the last block is 446
        // samples, or a full 1024 for an encoder of fixed size.
        while (sound_written_ < total) {
            const int count = fixed_size ? block_ : static_cast<int>(std::min<long long>(block_, total - sound_written_));
            if (std::string error = write_sound_block(count); !error.empty()) return error;
        }
        // Brings out the packets the sound encoder still holds, which must be written before the
        // trailer.
        if (std::string error = encode(audio_, audio_stream_, nullptr); !error.empty()) return error;
    }
    const int code = av_write_trailer(file_);
    if (code < 0) return "cannot finish " + path_ + ": " + error_text(code);
    // Closed only after the trailer, which is written through pb.
    if ((file_->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&file_->pb);
    return {};
}

}  // namespace

std::unique_ptr<VideoFileWriter> open_video_file(const std::string& path, const VideoFileFormat& format,
                                                 std::string& error)
{
    auto writer = std::make_unique<FfmpegVideoFileWriter>(path, format);
    error = writer->open();
    // The failed writer is destroyed on return, which releases whatever open had set up.
    if (!error.empty()) return nullptr;
    if (!format.encode_behind) return writer;
    // The size of a picture as handed in, not as stored: 768 x 576 at scale 3 gives 256 * 192 * 3
    // = 147456 bytes.
    const auto picture_bytes = static_cast<std::size_t>(format.width / format.pixel_scale) *
                               static_cast<std::size_t>(format.height / format.pixel_scale) * 3;
    return encode_behind(std::move(writer), picture_bytes);
}
