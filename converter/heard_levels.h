#pragma once
// What the cartridge plays of a stream, as heard (common/heard_sound.h): the
// engine writes each sample's volumes A, B and C at the times of its
// OutputSample routine (volume_write_timing.h), one sample period after
// another, starting from the silent triple; the staircase band-limited and
// taken at the middle of each sample period.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "volume_table.h"

// Hands take the heard level of each sample in turn, in the level domain
// 0-65535 (the memory stays small whatever the length).
void heard_levels(std::span<const std::uint8_t> stream, const VolumeTable& table,
                  const std::function<void(double)>& take);

// The same, all at once.
std::vector<double> heard_levels(std::span<const std::uint8_t> stream, const VolumeTable& table);
