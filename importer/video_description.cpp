/*
 * Gathers the picture facts through VideoSource, then opens the file a second time to read its
 * sound parameters, stopping at the first error.
 */
#include "video_description.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media_file.h"

std::string describe_video(const std::string& path, VideoDescription& description)
{
    std::string error;
    const std::unique_ptr<VideoSource> video = VideoSource::open(path, error);
    if (video == nullptr) return error;
    description.picture = video->facts();
    const FormatHandle file = open_media_file(path, error);
    if (file == nullptr) return error;
    const int sound = av_find_best_stream(file.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A negative index is FFmpeg's error code, so a file without sound still succeeds and leaves
    // the sound fields as they were.
    description.has_sound = sound >= 0;
    if (description.has_sound) {
        const AVCodecParameters& parameters = *file->streams[sound]->codecpar;
        description.sample_rate = parameters.sample_rate;
        description.channels = parameters.ch_layout.nb_channels;
        description.sound_codec = avcodec_get_name(parameters.codec_id);
    }
    return {};
}
