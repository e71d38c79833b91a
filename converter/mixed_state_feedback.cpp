#include "mixed_state_feedback.h"

#include <deque>
#include <vector>

#include "heard_band.h"
#include "heard_levels.h"
#include "heard_sound.h"
#include "quality_target.h"
#include "trellis_search.h"

namespace {

// The share of the first stream's mixed states the second search makes up for.
constexpr double share = 0.5;

// What the mixed states of a stream sound like in band, sample by sample,
// as its bytes come: the heard staircase at the middle of each period less
// the same staircase of its period means. The listening band's shorter
// low-pass serves for this: a tenth of a decibel less in the end than the
// measure's own, at two thirds of the search's time.
class MixedStates {
public:
    MixedStates(const PeriodLevels& levels, const VolumeTable& table, std::function<void(double)> take)
        : levels_(levels), table_(table), take_(std::move(take)),
          heard_(table, [this](double level) { heard_levels_.push_back(level); }, engine_listening_band, levels.delays),
          means_(engine_listening_band, 0),
          lead_(static_cast<std::size_t>(means_.reach() / sample_period_tstates) + 2)
    {
    }

    void add(std::uint8_t index)
    {
        const VolumeTriple triple = table_[index];
        means_.step(added_ * static_cast<std::uint64_t>(sample_period_tstates),
                    levels_.steady[triple] + levels_.carry[previous_]);
        previous_ = triple;
        ++added_;
        heard_.add(index);
        // (The heard levels come with the same lead.)
        while (taken_ + lead_ <= added_ && !heard_levels_.empty()) take_next();
    }

    void finish()
    {
        heard_.finish();
        while (!heard_levels_.empty()) take_next();
    }

private:
    void take_next()
    {
        const double mean = means_.at((static_cast<double>(taken_++) + 0.5) * sample_period_tstates);
        take_(heard_levels_.front() - mean);
        heard_levels_.pop_front();
    }

    const PeriodLevels& levels_;
    const VolumeTable& table_;
    std::function<void(double)> take_;
    HeardLevels heard_;
    std::deque<double> heard_levels_;  // from sample taken_ on
    HeardStaircase means_;
    std::size_t lead_;
    std::uint64_t added_ = 0;
    std::size_t taken_ = 0;
    VolumeTriple previous_ = silent_triple;
};

// A ring of values by sample number, holding the last `size` of them.
class SampleRing {
public:
    explicit SampleRing(std::size_t size) : values_(size) {}
    double& operator[](std::size_t i) { return values_[i % values_.size()]; }

private:
    std::vector<double> values_;
};

}  // namespace

bool search_with_feedback(const PeriodLevels& levels, std::span<const VolumeTriple> entries,
                          const VolumeTable& table, std::size_t n, const std::function<double(std::size_t)>& target,
                          const std::function<bool(std::span<const std::uint8_t>)>& take,
                          const std::function<bool(std::size_t)>& keep_going)
{
    const std::span<const double> taps = emphasis_taps();
    const std::size_t half = taps.size() / 2;
    // The first search runs ahead by its look-back (up to twice that before
    // a stretch is final), the heard staircase's reach and the emphasis's.
    constexpr std::size_t ring_size = 1 << 14;
    static_assert(ring_size > 2 * TrellisSearch::usual_look_back + 1024);
    SampleRing targets(ring_size), mixed(ring_size);
    std::size_t asked = 0;  // targets handed to the first search
    std::size_t known = 0;  // samples whose mixed states are known

    TrellisSearch first(levels, entries);
    MixedStates states(levels, table, [&](double value) { mixed[known++] = value; });
    const auto first_take = [&](std::span<const std::uint8_t> stretch) {
        for (std::uint8_t index : stretch) states.add(index);
        return true;
    };
    first.start();
    bool first_done = false;

    TrellisSearch second(levels, entries);
    second.start();
    for (std::size_t i = 0; i < n; ++i) {
        // The mixed states the emphasis reaches around sample i.
        while (known < std::min(n, i + half + 1)) {
            if (asked < n) {
                const double t = target(asked);
                targets[asked++] = t;
                first.step(t, first_take);
            } else if (!first_done) {
                first.finish(first_take);
                states.finish();
                first_done = true;
            }
        }
        double heard_extra = 0;
        for (std::size_t k = 0; k < taps.size(); ++k) {
            const std::size_t j = i + k;  // sample j − half
            if (j >= half && j - half < n) heard_extra += taps[k] * mixed[j - half];
        }
        if (!second.step(targets[i] - share * heard_extra, take)) return false;
        if ((i + 1) % TrellisSearch::check_every == 0 && !keep_going(i + 1)) return false;
    }
    return second.finish(take);
}
