#include "video_clip_writer.h"

#include <memory>
#include <vector>

#include "video_file_writer.h"

std::string write_video_clip(const std::string& path, const ClipFormat& clip, const PictureMaker& pictures,
                             const SoundMaker& sound)
{
    VideoFileFormat format = clip;
    format.picture_seconds_num = 1;
    format.picture_seconds_den = clip.frames_per_second;
    std::string error;
    const std::unique_ptr<VideoFileWriter> writer = open_video_file(path, format, error);
    if (writer == nullptr) return error;
    RgbPicture picture(clip.width, clip.height);
    std::vector<float> block;
    long long sound_made = 0;
    for (int index = 0; index < clip.frame_count; ++index) {
        pictures(index, picture);
        // Each picture's share of the sound goes with it.
        const long long due = static_cast<long long>(index + 1) * clip.sample_rate / clip.frames_per_second;
        block.clear();
        for (; !clip.audio_codec.empty() && sound_made < due; ++sound_made)
            for (int ch = 0; ch < clip.channels; ++ch) block.push_back(static_cast<float>(sound(ch, sound_made)));
        if (std::string e = writer->add_sound(block); !e.empty()) return e;
        if (std::string e = writer->add_picture(picture.rgb.data()); !e.empty()) return e;
    }
    return writer->finish();
}
