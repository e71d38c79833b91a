#pragma once
// Samples at another rate, resampled a piece at a time as they are read
// (sample_source.h): every pass reads its input again through a new
// resampler, so a long input is never held whole at either rate.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pcm_resampler.h"
#include "sample_source.h"

class ResampledSamples : public SampleSource {
public:
    // open: a new resampler from the input's rate to the wanted one, or
    // nullptr (then there are no samples). Counts the samples in a pass.
    ResampledSamples(SampleSource& input, std::function<std::unique_ptr<PcmResampler>()> open);

    std::size_t size() const override { return size_; }
    void restart() override;
    std::size_t read(std::span<std::int16_t> into) override;
    bool failed() const override { return input_.failed(); }

private:
    // More resampled samples into made_; false once the input has ended.
    bool make_more();

    SampleSource& input_;
    std::function<std::unique_ptr<PcmResampler>()> open_;
    std::size_t size_ = 0;
    std::unique_ptr<PcmResampler> resampler_;
    std::vector<std::int16_t> piece_;  // of the input
    std::vector<std::int16_t> made_;   // resampled, from made_at_ on not yet read
    std::size_t made_at_ = 0;
};
