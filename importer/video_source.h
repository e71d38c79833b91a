#pragma once
// A video file's picture over time: decodes its first video stream and gives
// the frame that is on screen at any moment, scaled and framed into the
// cartridge's picture size. Times count in seconds from the start the
// file's sound counts from too: the earlier of the video's and the sound's.
#include <memory>
#include <string>

#include "picture_size.h"
#include "source_frame.h"

struct VideoFacts {
    int coded_width = 0;
    int coded_height = 0;
    int rotation = 0;             // clockwise quarter turns the display applies: 0, 90, 180, 270
    double display_aspect = 0.0;  // width / height as shown, sample aspect and rotation applied
    double duration = 0.0;        // seconds; 0 when the file does not say
    std::string codec;
};

class VideoSource {
public:
    // Opens the file's first video stream. On failure returns nothing and sets
    // error to what is wrong (without the path).
    static std::unique_ptr<VideoSource> open(const std::string& path, std::string& error);
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    const VideoFacts& facts() const;

    // The picture every later frame is scaled into.
    void set_output(PictureSize size, Framing framing);

    // Frames will be asked for at start + k / rate (k = 0, 1, ...): frames
    // that no such time shows are then left undecoded where the codec can
    // (those that no other frame refers to).
    void expect_pictures(double start, double rate);

    enum class Result { frame, end, error };
    // The frame shown at time t (never earlier than the last t asked): the
    // last frame whose time is at or before t, or the first frame when t lies
    // before it. "end" once t lies past the last frame's display time; error
    // is set only for "error". Frames that fail to decode are skipped and
    // counted.
    Result frame_at(double t, SourceFrame& out, std::string& error);

    // Frames or packets the decoder refused so far.
    int skipped_frames() const;

private:
    struct State;
    explicit VideoSource(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
