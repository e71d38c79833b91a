/*
 * Pulls the input through a resampler a piece at a time into made_, from which read copies out
 * what the caller asks for. The constructor runs one whole pass just to count size_ and leaves it
 * used up, so restart must come before the first read.
 */
#include "resampled_samples.h"

#include <algorithm>
#include <utility>

namespace {
constexpr std::size_t input_piece = 8192;
}

ResampledSamples::ResampledSamples(SampleSource& input, std::function<std::unique_ptr<PcmResampler>()> open)
    : input_(input), open_(std::move(open)), piece_(input_piece)
{
    restart();
    while (make_more()) {
        size_ += made_.size();
        made_.clear();
    }
    size_ += made_.size();
}

void ResampledSamples::restart()
{
    input_.restart();
    resampler_ = open_();
    made_.clear();
    made_at_ = 0;
}

bool ResampledSamples::make_more()
{
    if (!resampler_) return false;
    const std::size_t got = input_.read(piece_);
    if (got > 0) {
        resampler_->resample(std::span(piece_).first(got), made_);
        return true;
    }
    // Can add last samples to made_ although the answer is false, so callers use made_ before they
    // stop.
    resampler_->finish(made_);
    resampler_.reset();
    return false;
}

std::size_t ResampledSamples::read(std::span<std::int16_t> into)
{
    std::size_t done = 0;
    while (done < into.size()) {
        if (made_at_ == made_.size()) {
            made_.clear();
            made_at_ = 0;
            const bool more = make_more();
            // A piece may yield nothing while input remains, so an empty made_ alone is not the
            // end.
            if (made_.empty() && !more) break;
        }
        const std::size_t count = std::min(into.size() - done, made_.size() - made_at_);
        std::copy_n(made_.begin() + static_cast<std::ptrdiff_t>(made_at_), count,
                    into.begin() + static_cast<std::ptrdiff_t>(done));
        made_at_ += count;
        done += count;
    }
    return done;
}
