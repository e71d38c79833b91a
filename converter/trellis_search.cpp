#include "trellis_search.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>

namespace {
// Pruning. A sample whose heard level misses its target by more than
// `reach` beyond what any carry can mend, or a state that costs more than
// `beam` over the best, is far outside anything a good path does (the
// paths found miss by a few hundred), so such states are dropped.
constexpr double reach = 4096;
constexpr double beam = 1e7;

// The engine's sample periods are 509 T-states on average but not each one:
// while it draws, a period may be some 15 shorter or 69 longer. Since the
// mixed states last the same T-states whatever the period, a period of
// length L really sounds (carry before - carry now) x (509 / L - 1) away
// from the model. `jitter_spread` is the mean square of that factor over the
// engine's paths, so a jump in carry is charged what it costs on average.
constexpr double jitter_spread = 0.002;
}  // namespace

TrellisSearch::TrellisSearch(const PeriodLevels& levels, std::span<const VolumeTriple> entries,
                             std::size_t look_back)
    : look_back_(std::max<std::size_t>(look_back, 1)), window_(2 * look_back_),
      spread_(jitter_spread + levels.jump_weight), silent_carry_(levels.carry[silent_triple])
{
    const std::size_t count = entries.size();
    for (VolumeTriple triple : entries) {
        steady_.push_back(levels.steady[triple]);
        carry_.push_back(levels.carry[triple]);
    }
    by_carry_.resize(count);
    std::iota(by_carry_.begin(), by_carry_.end(), std::uint8_t{0});
    by_steady_down_ = by_carry_;
    std::stable_sort(by_carry_.begin(), by_carry_.end(),
                     [&](std::uint8_t x, std::uint8_t y) { return carry_[x] < carry_[y]; });
    const auto key = [&](std::uint8_t entry) { return steady_[entry] - spread_ * carry_[entry]; };
    std::stable_sort(by_steady_down_.begin(), by_steady_down_.end(),
                     [&](std::uint8_t x, std::uint8_t y) { return key(x) > key(y); });
    for (std::uint8_t entry : by_steady_down_) steady_down_.push_back(key(entry));
    if (count > 0) {
        carry_low_ = *std::min_element(carry_.begin(), carry_.end());
        carry_high_ = *std::max_element(carry_.begin(), carry_.end());
    }

    cost_.resize(count);
    back_.resize(window_ * count);
    chosen_.resize(window_);
    hull_.resize(std::max<std::size_t>(count, 1));
    lines_.resize(count);
}

void TrellisSearch::sweep(double target, std::span<const Line> lines, std::uint8_t* back)
{
    // Lower envelope of the lines, slopes falling (carry rising). A line
    // whose carry equals the last one's keeps only the cheaper of the two.
    Line* hull = hull_.data();
    std::size_t size = 0;
    for (const Line& line : lines) {
        if (size > 0 && hull[size - 1].carry == line.carry) {
            if (line.offset >= hull[size - 1].offset) continue;
            --size;
        }
        // Slopes -2 carry: the last line is never lowest when the one before
        // it and the new line cross before those two do.
        while (size >= 2) {
            const Line& l1 = hull[size - 2];
            const Line& l2 = hull[size - 1];
            if ((line.offset - l1.offset) * (l2.carry - l1.carry) > (l2.offset - l1.offset) * (line.carry - l1.carry)) {
                break;
            }
            --size;
        }
        hull[size++] = line;
    }

    // Only triples whose steady level leaves r within reach of the carries
    // can lie on a good path; the others are dropped for this sample.
    const auto descending = std::greater<double>();
    const auto from = static_cast<std::size_t>(
        std::lower_bound(steady_down_.begin(), steady_down_.end(), target - carry_low_ + reach, descending) -
        steady_down_.begin());
    const auto to = static_cast<std::size_t>(
        std::upper_bound(steady_down_.begin(), steady_down_.end(),
                         target - carry_high_ * (1 + spread_) - reach, descending) -
        steady_down_.begin());
    const std::size_t first = from > 0 && from >= to ? from - 1 : from;
    const std::size_t end = std::max(to, std::min(from + 1, steady_down_.size()));
    std::fill(cost_.begin(), cost_.end(), std::numeric_limits<double>::infinity());

    // The new triples by rising r = target - steady: the lowest line moves
    // only forward.
    std::size_t at = 0;
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t k = first; k < end; ++k) {
        const std::uint8_t entry = by_steady_down_[k];
        const double r = target - steady_[entry];
        const double query = r + spread_ * carry_[entry];
        double best = hull[at].offset - 2 * hull[at].carry * query;
        while (at + 1 < size) {
            const double next = hull[at + 1].offset - 2 * hull[at + 1].carry * query;
            if (next > best) break;
            best = next;
            ++at;
        }
        best += r * r + spread_ * carry_[entry] * carry_[entry];
        cost_[entry] = best;
        back[entry] = hull[at].entry;
        least = std::min(least, best);
    }
    // Only differences between states matter; keep the numbers small.
    for (std::size_t k = first; k < end; ++k) {
        double& cost = cost_[by_steady_down_[k]];
        cost = cost - least > beam ? std::numeric_limits<double>::infinity() : cost - least;
    }
}

void TrellisSearch::trace_back(std::size_t last, std::size_t first, std::size_t keep_end, int state)
{
    const std::size_t count = steady_.size();
    for (std::size_t i = last + 1; i-- > first;) {
        if (i < keep_end) chosen_[i - first] = static_cast<std::uint8_t>(state);
        state = back_[(i % window_) * count + static_cast<std::size_t>(state)];
    }
}

void TrellisSearch::start()
{
    next_ = 0;
    committed_ = 0;
}

int TrellisSearch::cheapest() const
{
    return static_cast<int>(std::min_element(cost_.begin(), cost_.end()) - cost_.begin());
}

bool TrellisSearch::step(double target, const std::function<bool(std::span<const std::uint8_t>)>& take)
{
    const std::size_t count = steady_.size();
    const std::size_t i = next_++;
    if (i == 0) {
        const Line silent{silent_carry_, silent_carry_ * silent_carry_, 0};
        sweep(target, std::span(&silent, 1), &back_[0]);
    } else {
        // The states still alive, by rising carry.
        std::size_t alive = 0;
        for (std::uint8_t entry : by_carry_) {
            lines_[alive] = {carry_[entry], (1 + spread_) * carry_[entry] * carry_[entry] + cost_[entry], entry};
            alive += cost_[entry] < std::numeric_limits<double>::infinity() ? 1 : 0;
        }
        sweep(target, std::span(lines_).first(alive), &back_[(i % window_) * count]);
    }
    if ((i + 1) % look_back_ == 0 && i + 1 >= window_) {
        // Trace from the best state now; keep only the older half,
        // where every state's path has long agreed.
        const std::size_t keep_end = i + 1 - look_back_;
        trace_back(i, committed_, keep_end, cheapest());
        if (!take(std::span(chosen_).first(keep_end - committed_))) return false;
        committed_ = keep_end;
    }
    return true;
}

bool TrellisSearch::finish(const std::function<bool(std::span<const std::uint8_t>)>& take)
{
    if (next_ == 0) return true;
    trace_back(next_ - 1, committed_, next_, cheapest());
    const std::size_t from = committed_;
    committed_ = next_;
    return take(std::span(chosen_).first(next_ - from));
}

bool TrellisSearch::run(std::size_t n, const std::function<double(std::size_t)>& target,
                        const std::function<bool(std::span<const std::uint8_t>)>& take,
                        const std::function<bool(std::size_t)>& keep_going)
{
    start();
    for (std::size_t i = 0; i < n; ++i) {
        if (!step(target(i), take)) return false;
        if ((i + 1) % check_every == 0 && !keep_going(i + 1)) return false;
    }
    return finish(take);
}

bool TrellisSearch::run(std::size_t n, const std::function<double(std::size_t)>& target,
                        std::span<std::uint8_t> chosen, const std::function<bool(std::size_t)>& keep_going)
{
    std::size_t written = 0;
    const auto take = [&](std::span<const std::uint8_t> stretch) {
        std::copy(stretch.begin(), stretch.end(), chosen.begin() + static_cast<std::ptrdiff_t>(written));
        written += stretch.size();
        return true;
    };
    return run(n, target, take, keep_going);
}
