#pragma once
// The samples a search takes, read a pass at a time from the first: a long
// input (an hour of sound) is read in pieces, and read again for each pass
// a search makes over it, so that it is never held whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

class SampleSource {
public:
    virtual ~SampleSource() = default;
    // Samples in a pass.
    virtual std::size_t size() const = 0;
    // Starts a new pass at the first sample.
    virtual void restart() = 0;
    // The next samples of the pass: as many as fit in into, fewer only at
    // the pass's end or when reading failed; the count.
    virtual std::size_t read(std::span<std::int16_t> into) = 0;
    // True once a read has failed; the samples it gave are then not the input's.
    virtual bool failed() const = 0;
};

// Samples held in memory.
class SpanSamples : public SampleSource {
public:
    explicit SpanSamples(std::span<const std::int16_t> samples) : samples_(samples) {}
    std::size_t size() const override { return samples_.size(); }
    void restart() override { at_ = 0; }
    std::size_t read(std::span<std::int16_t> into) override
    {
        const std::size_t count = std::min(into.size(), samples_.size() - at_);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
        at_ += count;
        return count;
    }
    bool failed() const override { return false; }

private:
    std::span<const std::int16_t> samples_;
    std::size_t at_ = 0;
};
