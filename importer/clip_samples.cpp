/*
 * Opens the video, sets the series' picture size and framing, then asks for frames at rising
 * times; a video that ends early yields fewer frames and no error.
 */
#include "clip_samples.h"

#include "video_source.h"

namespace {
constexpr double unknown_length_seconds = 60.0;
}

std::string sample_series_frames(const std::string& video_path, const SeriesSettings& settings, int count,
                                 std::vector<SourceFrame>& frames)
{
    frames.clear();
    std::string error;
    std::unique_ptr<VideoSource> video = VideoSource::open(video_path, error);
    if (!video) return video_path + ": " + error;
    video->set_output(series_picture_size(settings, video->facts().display_aspect), settings.framing);
    double length = series_length(settings, video->facts().duration);
    if (length <= 0.0) length = unknown_length_seconds;
    for (int k = 0; k < count; ++k) {
        SourceFrame frame;
        // With start 10, length 60 and count 3, the times are 20, 40 and 60 seconds, the middles
        // of three 20-second parts.
        const double t = settings.start + length * (k + 0.5) / count;
        const VideoSource::Result r = video->frame_at(t, frame, error);
        if (r == VideoSource::Result::error) return video_path + ": " + error;
        if (r == VideoSource::Result::end) break;
        frames.push_back(std::move(frame));
    }
    return {};
}
