/*
 * Queues copies of pictures and sound blocks and passes them to the wrapped writer on one worker
 * thread, in the order handed over. The caller fills the queue through hand_over and the worker
 * empties it in work; they share the queue, the stop flag and the error text under one mutex, with
 * a condition variable for each direction of waiting. An encoding error therefore comes back from
 * a later call or from finish, which joins the worker before it finishes the wrapped writer on the
 * caller's own thread.
 */
#include "background_video_writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t most_waiting = 8;  // pictures held for the encoder at most

class BackgroundVideoWriter final : public VideoFileWriter {
public:
    BackgroundVideoWriter(std::unique_ptr<VideoFileWriter> writer, std::size_t picture_bytes)
        : writer_(std::move(writer)), picture_bytes_(picture_bytes), worker_([this] { work(); })
    {
    }
    ~BackgroundVideoWriter() override { stop(); }
    BackgroundVideoWriter(const BackgroundVideoWriter&) = delete;
    BackgroundVideoWriter& operator=(const BackgroundVideoWriter&) = delete;

    std::string add_picture(const std::uint8_t* rgb) override
    {
        return hand_over(Job{std::vector<std::uint8_t>(rgb, rgb + picture_bytes_), {}});
    }
    std::string add_sound(std::span<const float> samples) override
    {
        return hand_over(Job{{}, std::vector<float>(samples.begin(), samples.end())});
    }
    std::string finish() override
    {
        stop();
        if (!error_.empty()) return error_;
        return writer_->finish();
    }

private:
    struct Job {
        std::vector<std::uint8_t> picture;  // empty for sound
        std::vector<float> sound;
    };

    std::string hand_over(Job job)
    {
        std::unique_lock lock(mutex_);
        // Blocks while eight jobs wait, which bounds the memory held. A recorded error ends the
        // wait too, since the worker has then stopped and would never make room.
        room_.wait(lock, [this] { return jobs_.size() < most_waiting || !error_.empty(); });
        if (!error_.empty()) return error_;
        jobs_.push_back(std::move(job));
        ready_.notify_one();
        return {};
    }
    // Encodes what was handed over, in order, until told to stop with
    // nothing left; the first error ends the work and is handed back.
    void work()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
                // A stop request alone does not end the loop: with three jobs still queued, all
                // three are encoded first unless one fails.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                room_.notify_one();
            }
            // Runs without the lock, so the caller can queue more during a slow encode.
            std::string error = job.picture.empty() ? writer_->add_sound(job.sound) : writer_->add_picture(job.picture.data());
            if (!error.empty()) {
                std::lock_guard lock(mutex_);
                error_ = std::move(error);
                jobs_.clear();
                room_.notify_all();
                return;
            }
        }
    }
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            ready_.notify_one();
        }
        if (worker_.joinable()) worker_.join();
    }

    std::unique_ptr<VideoFileWriter> writer_;
    std::size_t picture_bytes_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::string error_;
    std::thread worker_;  // last: it starts once everything it uses is there
};

}  // namespace

std::unique_ptr<VideoFileWriter> encode_behind(std::unique_ptr<VideoFileWriter> writer, std::size_t picture_bytes)
{
    return std::make_unique<BackgroundVideoWriter>(std::move(writer), picture_bytes);
}
