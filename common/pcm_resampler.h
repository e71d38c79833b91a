#pragma once
// A resampler of 16-bit mono sound fed a piece at a time, its filter's state
// carried from piece to piece, so that a long sound is resampled without
// being held whole. The media module makes them (FFmpeg's resampler); the
// converter takes them through this, without FFmpeg.
#include <cstdint>
#include <span>
#include <vector>

class PcmResampler {
public:
    virtual ~PcmResampler() = default;
    // Appends to out what the next piece of the sound gives.
    virtual void resample(std::span<const std::int16_t> piece, std::vector<std::int16_t>& out) = 0;
    // Appends what the filter still holds once the sound has ended.
    virtual void finish(std::vector<std::int16_t>& out) = 0;
};
