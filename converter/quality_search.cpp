#include "quality_search.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "heard_levels.h"
#include "mixed_state_feedback.h"
#include "period_levels.h"
#include "quality_target.h"
#include "table_refinement.h"
#include "trellis_search.h"

namespace {

// Refinement stops after this many rounds, or sooner once a round gains
// less than stop_gain in error (most of the gain comes in the first few).
constexpr int refinement_rounds = 4;
constexpr double stop_gain = 0.01;

// The table is learnt on at most this many samples: evenly spaced stretches
// of a long signal serve as well as all of it, at a fraction of the time.
constexpr std::size_t training_limit = 1 << 15;
constexpr std::size_t training_stretch = 4096;

// The samples the table learns on: all of a short signal, else evenly spaced
// stretches of it, taken in one pass.
std::vector<std::int16_t> training_samples(SampleSource& samples)
{
    const std::size_t n = samples.size();
    std::vector<std::int16_t> training(std::min(n, training_limit));
    samples.restart();
    if (n <= training_limit) {
        samples.read(training);
        return training;
    }
    const std::size_t stretches = training_limit / training_stretch;
    const std::size_t step = (n - training_stretch) / (stretches - 1);
    std::vector<std::int16_t> piece(training_stretch);
    std::size_t at = 0;  // sample number of piece's first
    for (std::size_t got; (got = samples.read(piece)) > 0; at += got) {
        for (std::size_t k = 0; k < stretches; ++k) {
            const std::size_t from = std::max(at, k * step);
            const std::size_t to = std::min(at + got, k * step + training_stretch);
            for (std::size_t i = from; i < to; ++i) training[k * training_stretch + i - k * step] = piece[i - at];
        }
    }
    return training;
}

// Reports progress through the whole job: the refinement rounds on the
// training samples, then the final search on every sample.
class JobProgress {
public:
    JobProgress(ProgressSink& sink, double total_work) : sink_(sink), total_(total_work) {}
    std::function<bool(std::size_t)> stage(double work_before)
    {
        return [this, work_before](std::size_t done) {
            const double percent = (work_before + static_cast<double>(done)) / total_ * 100.0;
            return sink_.progress_tick(std::min(percent, 100.0)) == ProgressAnswer::proceed;
        };
    }

private:
    ProgressSink& sink_;
    double total_;
};

}  // namespace

std::int16_t heard_preview_sample(double level)
{
    return static_cast<std::int16_t>(std::clamp(std::lround(level - 32768.0), -32768L, 32767L));
}

void heard_preview(std::span<const std::uint8_t> stream, const VolumeTable& table,
                   const std::function<void(std::int16_t)>& take, VolumeWriteDelays delays)
{
    heard_levels(stream, table, [&](double level) { take(heard_preview_sample(level)); }, delays);
}

std::vector<std::int16_t> heard_preview(std::span<const std::uint8_t> stream, const VolumeTable& table,
                                        VolumeWriteDelays delays)
{
    std::vector<std::int16_t> preview;
    preview.reserve(stream.size());
    heard_preview(stream, table, [&](std::int16_t sample) { preview.push_back(sample); }, delays);
    return preview;
}

bool convert_for_quality(std::span<const std::int16_t> samples, ProgressSink& progress, QualityConversion& out,
                         VolumeWriteDelays delays)
{
    SpanSamples source(samples);
    out.stream.clear();
    out.stream.reserve(samples.size());
    const auto take = [&](std::span<const std::uint8_t> stretch) {
        out.stream.insert(out.stream.end(), stretch.begin(), stretch.end());
        return true;
    };
    if (!search_for_quality(source, progress, out.table, out.gain, take, delays)) return false;
    out.preview = heard_preview(out.stream, out.table, delays);
    return true;
}

bool search_for_quality(SampleSource& samples, ProgressSink& progress, VolumeTable& table, double& gain,
                        const std::function<bool(std::span<const std::uint8_t>)>& take, VolumeWriteDelays delays)
{
    const std::size_t n = samples.size();
    const PeriodLevels levels = period_levels(delays);
    const TargetShape shape = target_shape(samples);
    gain = shape.gain;
    // A signal short enough to learn on whole is its own training.
    const bool whole = n <= training_limit;
    std::vector<std::int16_t> training_input = training_samples(samples);
    SpanSamples training_source(training_input);
    const std::vector<double> training = QualityTarget(training_source, shape, whole).all();
    const auto training_size = static_cast<double>(training.size());
    JobProgress job(progress, refinement_rounds * training_size + static_cast<double>(n));

    std::vector<VolumeTriple> entries = initial_entries(levels, training);
    std::vector<VolumeTriple> best_entries = entries;
    double best_error = -1;
    std::vector<std::uint8_t> chosen(training.size());
    for (int round = 0; round < refinement_rounds; ++round) {
        TrellisSearch search(levels, entries);
        const auto training_target = [&](std::size_t i) { return training[i]; };
        if (!search.run(training.size(), training_target, chosen, job.stage(round * training_size))) return false;
        const double error = heard_error(levels, entries, training, chosen);
        const bool worth_going_on = best_error < 0 || error < best_error * (1 - stop_gain);
        if (best_error < 0 || error < best_error) {
            best_error = error;
            best_entries = entries;
        }
        if (!worth_going_on) break;
        entries = refine_entries(levels, entries, training, chosen);
    }

    // The table in order of level, so that its file reads as a scale.
    std::vector<std::uint8_t> order(best_entries.size());
    std::iota(order.begin(), order.end(), std::uint8_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::uint8_t x, std::uint8_t y) {
        return levels.sum[best_entries[x]] < levels.sum[best_entries[y]];
    });
    std::vector<VolumeTriple> sorted(best_entries.size());
    for (std::size_t k = 0; k < order.size(); ++k) sorted[k] = best_entries[order[k]];
    for (std::size_t k = 0; k < table.size(); ++k) table[k] = sorted[std::min(k, sorted.size() - 1)];
    QualityTarget target(samples, shape, true);
    return search_with_feedback(levels, sorted, table, n, [&](std::size_t i) { return target(i); }, take,
                                job.stage(refinement_rounds * training_size));
}
