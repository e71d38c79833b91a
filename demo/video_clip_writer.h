#pragma once
// Writes a short video file with FFmpeg's encoders: the demo's clip and the
// tests' small clips (moving gradients, cuts, tones) are made with it, so the
// whole path from a video file to a cartridge can run without outside files.
#include <functional>
#include <string>

#include "rgb_picture.h"
#include "video_file_writer.h"

// The file's format (size, codecs, sound) with the clip's own pace; the
// picture time follows frames_per_second.
struct ClipFormat : VideoFileFormat {
    int frames_per_second = 30;
    int frame_count = 30;
};

// Draws picture number index into picture (of the clip's size).
using PictureMaker = std::function<void(int index, RgbPicture& picture)>;
// The sound at sample number n of channel c, in -1..1.
using SoundMaker = std::function<double(int channel, long long n)>;

// The container is chosen from the file name's extension. Returns "" or
// what went wrong.
std::string write_video_clip(const std::string& path, const ClipFormat& clip, const PictureMaker& pictures,
                             const SoundMaker& sound);
