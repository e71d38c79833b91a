#include "picture_series.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "video_source.h"

namespace {

// Decoded and scaled frames wait here for the quantiser, a few at most, so
// that decoding on one core overlaps quantising on the other.
class FrameQueue {
public:
    void push(SourceFrame frame)
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return frames_.size() < 3 || stopped_; });
        frames_.push_back(std::move(frame));
        ready_.notify_one();
    }
    // False once the producer has finished and everything was taken.
    bool pop(SourceFrame& frame)
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !frames_.empty() || finished_; });
        if (frames_.empty()) return false;
        frame = std::move(frames_.front());
        frames_.pop_front();
        room_.notify_one();
        return true;
    }
    void finish()
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        ready_.notify_all();
    }
    // The consumer gives up: the producer stops waiting for room.
    void stop()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        frames_.clear();
        room_.notify_all();
    }
    bool stopped()
    {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<SourceFrame> frames_;
    bool finished_ = false;
    bool stopped_ = false;
};

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace

PictureSize series_picture_size(const SeriesSettings& settings, double display_aspect)
{
    return settings.size ? *settings.size : default_picture_size(display_aspect);
}

double series_length(const SeriesSettings& settings, double video_duration)
{
    double length = settings.duration;
    if (video_duration > 0.0 && (length < 0.0 || settings.start + length > video_duration))
        length = video_duration - settings.start;
    return length;
}

SeriesResult import_picture_series(const std::string& video_path, const std::string& folder,
                                   const std::string& base_name, const SeriesSettings& settings,
                                   ProgressSink& progress)
{
    SeriesResult result;
    std::string error;
    std::unique_ptr<VideoSource> video = VideoSource::open(video_path, error);
    if (!video) {
        result.message = video_path + ": " + error;
        return result;
    }
    const VideoFacts& facts = video->facts();
    result.video_duration = facts.duration;
    if (facts.duration > 0.0 && settings.start >= facts.duration) {
        result.message = video_path + ": --start " + seconds_text(settings.start) +
                         " lies past the end of the video, which lasts " + seconds_text(facts.duration);
        return result;
    }
    result.size = series_picture_size(settings, facts.display_aspect);
    video->set_output(result.size, settings.framing);
    video->expect_pictures(settings.start, settings.rate);
    if (settings.lead_in) result.lead_in = std::clamp(settings.lead_in(result.size), 0, most_pictures / 2);
    const int room = most_pictures - result.lead_in;

    const double length = series_length(settings, facts.duration);
    int expected = length > 0.0 ? static_cast<int>(std::ceil(length * settings.rate - 1e-9)) : room;
    const int limit = settings.duration >= 0.0 ? std::min(expected, room) : room;
    expected = std::min(std::max(expected, 1), room) + result.lead_in;

    // Decoding and scaling run on this thread's helper; quantising and
    // writing here, in picture order.
    FrameQueue queue;
    std::string decode_error;
    bool more_than_limit = false;
    std::thread decoder([&] {
        for (int k = 0; k < limit + 1 && !queue.stopped(); ++k) {
            SourceFrame frame;
            const VideoSource::Result r = video->frame_at(settings.start + k / settings.rate, frame, decode_error);
            if (r != VideoSource::Result::frame) break;
            if (k == limit) {
                more_than_limit = settings.duration < 0.0;
                break;
            }
            queue.push(std::move(frame));
        }
        queue.finish();
    });

    PictureQuantiser quantiser(settings.quantiser);
    std::size_t kept_bytes = 0;
    progress.open_progress();
    SourceFrame frame;
    while (queue.pop(frame)) {
        const PicturePairImages images = picture_pair_images(quantiser.quantise(frame), frame);
        // The first picture also fills the lead-in.
        const int copies = result.pictures == 0 ? 1 + result.lead_in : 1;
        std::string written;
        for (int k = 0; k < copies && written.empty(); ++k) {
            const int n = result.pictures;
            written = write_picture_pair(series_file(folder, base_name, n, ".s02"),
                                         series_file(folder, base_name, n, ".bmp"), images);
            if (!written.empty()) break;
            ++result.pictures;
            kept_bytes += images.s02.size() + images.bmp.size();
            if (kept_bytes <= settings.keep_images_up_to) result.images.push_back(images);
            else result.images = {};
        }
        if (!written.empty()) {
            result.message = written;
            break;
        }
        if (progress.progress_tick(100.0 * result.pictures / std::max(expected, result.pictures)) ==
            ProgressAnswer::cancel) {
            result.cancelled = true;
            break;
        }
    }
    queue.stop();
    decoder.join();
    progress.close_progress();
    result.skipped_frames = video->skipped_frames();
    result.cut_at_limit = more_than_limit;
    if (result.message.empty() && !result.cancelled) {
        if (!decode_error.empty()) result.message = video_path + ": " + decode_error;
        else if (result.pictures == 0)
            result.message = video_path + ": --start " + seconds_text(settings.start) + " lies past the end of the video";
    }
    return result;
}
