#pragma once
// A whole video file decoded for a test to compare: every picture as RGB
// (converted pixel by pixel, BT.601 as the file says) and the sound as mono
// floats, with the stream facts a player would read.
#include <cstdint>
#include <string>
#include <vector>

struct DecodedVideo {
    std::string error;  // empty when the file was read whole
    std::string video_codec;
    std::string audio_codec;
    int width = 0;
    int height = 0;
    int frame_rate_num = 0;  // the stream's average rate, pictures per second
    int frame_rate_den = 1;
    int sample_rate = 0;
    std::vector<std::vector<std::uint8_t>> pictures;  // width * height * 3 each
    std::vector<float> sound;                         // channel 0
};

DecodedVideo decode_video_file(const std::string& path);
