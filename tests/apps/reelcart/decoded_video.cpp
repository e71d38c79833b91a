/*
 * Decodes a whole video file into memory with the FFmpeg libraries: each picture as packed RGB,
 * and the first sound channel as floats. decode_video_file opens the file and a decoder for each
 * of the two streams, then sends every packet to the decoder of its stream. After each packet,
 * drain passes the finished frames to take_picture or take_sound, which append to the one result.
 * At the end of the file both decoders are flushed the same way.
 */
#include "decoded_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

struct Decoder {
    AVCodecContext* codec = nullptr;
    int stream = -1;
    // Freeing a null context does nothing, so a decoder that was never opened can be destroyed
    // too.
    ~Decoder() { avcodec_free_context(&codec); }
};

bool open_decoder(AVFormatContext* file, AVMediaType type, Decoder& decoder)
{
    const AVCodec* found = nullptr;
    decoder.stream = av_find_best_stream(file, type, -1, -1, &found, 0);
    // Leaves codec null, which the caller tests to tell that the stream is absent.
    if (decoder.stream < 0 || found == nullptr) return false;
    decoder.codec = avcodec_alloc_context3(found);
    // Has to come before avcodec_open2, as some codecs need the set-up data that the container
    // stores apart from the packets.
    avcodec_parameters_to_context(decoder.codec, file->streams[decoder.stream]->codecpar);
    return avcodec_open2(decoder.codec, found, nullptr) == 0;
}

void take_picture(const AVFrame* frame, DecodedVideo& out)
{
    // Source and target have the same size, so only the pixel format is converted.
    SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                        frame->width, frame->height, AV_PIX_FMT_RGB24,
                                        SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame->width * frame->height * 3));
    std::uint8_t* target[1] = {rgb.data()};
    // Exactly one row of pixels, so the rows follow each other without padding.
    const int stride[1] = {frame->width * 3};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, target, stride);
    sws_freeContext(scaler);
    out.pictures.push_back(std::move(rgb));
}

void take_sound(const AVFrame* frame, DecodedVideo& out)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    for (int k = 0; k < frame->nb_samples; ++k) {
        // Planar formats keep channel 0 in a plane of its own, so sample k is at k; interleaved
        // ones need k times the channel count, so stereo sample 3 is at 6. 16-bit samples are
        // divided to match the float range: 16384 becomes 0.5.
        if (format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT)
            out.sound.push_back(reinterpret_cast<const float*>(frame->extended_data[0])[k *
                                (format == AV_SAMPLE_FMT_FLT ? frame->ch_layout.nb_channels : 1)]);
        else if (format == AV_SAMPLE_FMT_S16P || format == AV_SAMPLE_FMT_S16)
            out.sound.push_back(reinterpret_cast<const std::int16_t*>(frame->extended_data[0])[k *
                                (format == AV_SAMPLE_FMT_S16 ? frame->ch_layout.nb_channels : 1)] / 32768.0f);
    }
}

// Hands every frame the decoder has ready to the picture or sound side.
void drain(Decoder& decoder, AVFrame* frame, bool picture, DecodedVideo& out)
{
    // One packet may yield no frame or several; the loop ends when the decoder wants more input or
    // has been emptied.
    while (avcodec_receive_frame(decoder.codec, frame) == 0) {
        if (picture) take_picture(frame, out);
        else take_sound(frame, out);
        av_frame_unref(frame);
    }
}

}  // namespace

DecodedVideo decode_video_file(const std::string& path)
{
    DecodedVideo out;
    AVFormatContext* file = nullptr;
    if (avformat_open_input(&file, path.c_str(), nullptr, nullptr) != 0) {
        out.error = "cannot open " + path;
        return out;
    }
    avformat_find_stream_info(file, nullptr);
    Decoder video;
    Decoder audio;
    if (!open_decoder(file, AVMEDIA_TYPE_VIDEO, video)) {
        out.error = "no video stream";
        avformat_close_input(&file);
        return out;
    }
    // A file without sound is no error: the codec stays null and the steps below skip it.
    open_decoder(file, AVMEDIA_TYPE_AUDIO, audio);
    out.video_codec = avcodec_get_name(video.codec->codec_id);
    out.width = video.codec->width;
    out.height = video.codec->height;
    out.frame_rate_num = file->streams[video.stream]->avg_frame_rate.num;
    out.frame_rate_den = file->streams[video.stream]->avg_frame_rate.den;
    if (audio.codec != nullptr) {
        out.audio_codec = avcodec_get_name(audio.codec->codec_id);
        out.sample_rate = audio.codec->sample_rate;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(file, packet) == 0) {
        Decoder* decoder = packet->stream_index == video.stream   ? &video
                           : packet->stream_index == audio.stream ? &audio
                                                                  : nullptr;
        if (decoder != nullptr && decoder->codec != nullptr && avcodec_send_packet(decoder->codec, packet) == 0)
            drain(*decoder, frame, decoder == &video, out);
        av_packet_unref(packet);
    }
    for (Decoder* decoder : {&video, &audio}) {
        if (decoder->codec == nullptr) continue;
        // A null packet marks the end of the stream and makes the decoder release the frames it
        // still holds back, without which the last pictures could be missing.
        avcodec_send_packet(decoder->codec, nullptr);
        drain(*decoder, frame, decoder == &video, out);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&file);
    return out;
}
