#pragma once
// Writes a short video file with FFmpeg's encoders: the demo's clip and the
// tests' small clips (moving gradients, cuts, tones) are made with it, so the
// whole path from a video file to a cartridge can run without outside files.
#include <functional>
#include <string>

#include "rgb_picture.h"

struct ClipFormat {
    int width = 256;
    int height = 192;
    int frames_per_second = 30;
    int frame_count = 30;
    std::string video_codec = "mpeg4";  // an FFmpeg encoder name
    int sample_aspect_num = 1;          // pixel width : height
    int sample_aspect_den = 1;
    int rotation = 0;                   // clockwise degrees the player turns the picture (MP4/MOV)
    int gop_size = 12;                  // frames from one key frame to the next
    int time_base_hz = 0;               // the video's time stamps count 1/this s; 0: one per frame
    double video_start = 0.0;           // seconds: the first picture's time stamp
    // Each frame holds two fields of the picture maker's lines, even lines
    // first, flagged so for the reader.
    bool interlaced = false;
    // Sound: none when audio_codec is empty.
    std::string audio_codec = "pcm_s16le";
    int sample_rate = 44100;
    int channels = 2;
    double audio_start = 0.0;           // seconds: the first sample's time stamp
};

// Draws picture number index into picture (of the clip's size).
using PictureMaker = std::function<void(int index, RgbPicture& picture)>;
// The sound at sample number n of channel c, in -1..1.
using SoundMaker = std::function<double(int channel, long long n)>;

// The container is chosen from the file name's extension. Returns "" or
// what went wrong.
std::string write_video_clip(const std::string& path, const ClipFormat& clip, const PictureMaker& pictures,
                             const SoundMaker& sound);
