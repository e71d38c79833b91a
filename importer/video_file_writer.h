#pragma once
// Writes a video file with sound through FFmpeg's encoders, picture by
// picture and sound block by block, so that a long run never holds it all:
// the demo's clips, the tests' small clips and the preview of a cartridge.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct VideoFileFormat {
    std::string container;  // an FFmpeg muxer name ("mp4"); empty: from the file name's extension
    int width = 256;   // of the file's pictures; even for 4:2:0 encoders
    int height = 192;
    // The pictures handed in are width / pixel_scale x height / pixel_scale,
    // each pixel shown as a pixel_scale x pixel_scale block (nearest
    // neighbour: a screen enlarged by whole multiples). An even scale keeps
    // each block's colour whole in 4:2:0.
    int pixel_scale = 1;
    // Seconds per picture, as a fraction: 1/30, or one tick of the MSX
    // (59736/3579545 s), so that the file's clock is the machine's.
    int picture_seconds_num = 1;
    int picture_seconds_den = 30;
    std::string video_codec = "mpeg4";  // an FFmpeg encoder name
    int sample_aspect_num = 1;          // pixel width : height
    int sample_aspect_den = 1;
    int rotation = 0;                   // clockwise degrees the player turns the picture (MP4/MOV)
    int gop_size = 0;                   // pictures from one key frame to the next; 0: the encoder's choice here
    int time_base_hz = 0;               // the video's time stamps count 1/this s; 0: one per picture
    double video_start = 0.0;           // seconds: the first picture's time stamp
    // Each picture holds two fields of the lines handed in, even lines first,
    // flagged so for the reader.
    bool interlaced = false;
    // Sound: none when audio_codec is empty.
    std::string audio_codec = "pcm_s16le";
    int sample_rate = 44100;
    int channels = 2;
    int audio_bit_rate = 128000;
    double audio_start = 0.0;           // seconds: the first sample's time stamp
    // Encoded on a thread of its own, so that the caller makes the next
    // picture meanwhile (each picture and sound block handed in is copied).
    bool encode_behind = false;
};

class VideoFileWriter {
public:
    virtual ~VideoFileWriter() = default;
    // One picture of RGB pixels (of the size handed in), rows from the top. Returns ""
    // or what went wrong.
    virtual std::string add_picture(const std::uint8_t* rgb) = 0;
    // Sound samples in -1..1, the channels interleaved; any number at a time.
    virtual std::string add_sound(std::span<const float> samples) = 0;
    // Flushes the encoders and writes the file's end; the sound is cut or
    // padded with silence to the pictures' length.
    virtual std::string finish() = 0;
};

// nullptr with the
// reason in error when it cannot be opened.
std::unique_ptr<VideoFileWriter> open_video_file(const std::string& path, const VideoFileFormat& format,
                                                 std::string& error);
