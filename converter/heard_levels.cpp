#include "heard_levels.h"

#include <utility>

#include "heard_band.h"

HeardLevels::HeardLevels(const VolumeTable& table, std::function<void(double)> take, const HeardBand& band,
                         VolumeWriteDelays delays)
    : table_(table), take_(std::move(take)), delays_(delays), heard_(band, 0),
      // The staircase is complete `reach` ahead of the moment taken.
      lead_(static_cast<std::size_t>(heard_.reach() / sample_period_tstates) + 2)
{
}

void HeardLevels::add(std::uint8_t index)
{
    // Sample i's period starts at its A write.
    const VolumeTriple triple = table_[index];
    const std::uint64_t start = added_ * static_cast<std::uint64_t>(sample_period_tstates);
    a_ = volume_a(triple);
    heard_.step(start, psg_volume_level(a_, b_, c_));
    b_ = volume_b(triple);
    heard_.step(start + static_cast<std::uint64_t>(delays_.b), psg_volume_level(a_, b_, c_));
    c_ = volume_c(triple);
    heard_.step(start + static_cast<std::uint64_t>(delays_.c), psg_volume_level(a_, b_, c_));
    for (; taken_ + lead_ <= added_; ++taken_) take_next();
    ++added_;
}

void HeardLevels::finish()
{
    for (; taken_ < added_; ++taken_) take_next();
}

// Each sample is taken in the middle of its period.
void HeardLevels::take_next() { take_(heard_.at((static_cast<double>(taken_) + 0.5) * sample_period_tstates)); }

void heard_levels(std::span<const std::uint8_t> stream, const VolumeTable& table,
                  const std::function<void(double)>& take, VolumeWriteDelays delays)
{
    HeardLevels heard(table, take, engine_heard_band, delays);
    for (std::uint8_t index : stream) heard.add(index);
    heard.finish();
}

std::vector<double> heard_levels(std::span<const std::uint8_t> stream, const VolumeTable& table,
                                 VolumeWriteDelays delays)
{
    std::vector<double> levels;
    levels.reserve(stream.size());
    heard_levels(stream, table, [&](double level) { levels.push_back(level); }, delays);
    return levels;
}
