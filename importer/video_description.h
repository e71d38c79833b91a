#pragma once
// What a person choosing how to make a cartridge wants to know of a video
// file before the work starts: its picture size as shown, its length and its
// sound.
#include <string>

#include "video_source.h"

struct VideoDescription {
    VideoFacts picture;
    bool has_sound = false;
    int sample_rate = 0;
    int channels = 0;
    std::string sound_codec;
};

// "" on success, else what is wrong with the file (without its path), as
// the import would say it.
std::string describe_video(const std::string& path, VideoDescription& description);
