#pragma once
// What the cartridge plays of a stream, as heard (common/heard_sound.h): the
// engine writes each sample's volumes A, B and C at the times of its sample
// routine (volume_write_timing.h: the standard engines' unless told), one
// sample period after another, starting from the silent triple; the
// staircase band-limited and taken at the middle of each sample period.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "heard_band.h"
#include "heard_sound.h"
#include "volume_table.h"
#include "volume_write_timing.h"

// The same a sample at a time, for a stream that is being made: each byte
// added hands take the heard levels it completes, finish() the rest.
class HeardLevels {
public:
    HeardLevels(const VolumeTable& table, std::function<void(double)> take, const HeardBand& band = engine_heard_band,
                VolumeWriteDelays delays = standard_write_delays);
    void add(std::uint8_t index);
    void finish();

private:
    void take_next();

    VolumeTable table_;
    std::function<void(double)> take_;
    VolumeWriteDelays delays_;
    HeardStaircase heard_;
    std::size_t lead_;         // samples added ahead of the one taken
    std::size_t added_ = 0;
    std::size_t taken_ = 0;
    int a_ = 0, b_ = 0, c_ = 0;
};

// Hands take the heard level of each sample in turn, in the level domain
// 0-65535 (the memory stays small whatever the length).
void heard_levels(std::span<const std::uint8_t> stream, const VolumeTable& table,
                  const std::function<void(double)>& take, VolumeWriteDelays delays = standard_write_delays);

// The same, all at once.
std::vector<double> heard_levels(std::span<const std::uint8_t> stream, const VolumeTable& table,
                                 VolumeWriteDelays delays = standard_write_delays);
