/*
 * Measures how closely a heard signal follows its source. The source is low-passed at a trial lag
 * and fitted to the heard samples by least squares, and the lag that leaves the least noise wins.
 * The search runs on a thinned set of samples to save time; the final gain and signal-to-noise
 * ratio come from all counted samples at the lag found.
 */
#include "heard_comparison.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The source band-limited at each sample's moment, moved by lag T-states.
class BandLimitedSource {
public:
    BandLimitedSource(std::span<const std::int16_t> source, const HeardBand& band, double sample_tstates)
        : source_(source), low_pass_(band), period_(sample_tstates),
          taps_(static_cast<std::ptrdiff_t>(std::ceil(low_pass_.reach() / sample_tstates)) + 1)
    {
    }
    std::ptrdiff_t taps() const { return taps_; }
    // The weights depend on the lag alone, so one set serves every sample of a fit. Multiplying by
    // the period turns the weight per T-state into a weight per source sample.
    void weights(double lag, std::vector<double>& out) const
    {
        out.resize(static_cast<std::size_t>(2 * taps_ + 1));
        for (std::ptrdiff_t d = -taps_; d <= taps_; ++d)
            out[static_cast<std::size_t>(d + taps_)] = period_ * low_pass_.weight(static_cast<double>(d) * period_ + lag);
    }
    // Sample i's moment is taken lag later in the source.
    double at(std::size_t i, const std::vector<double>& w) const
    {
        const auto n = static_cast<std::ptrdiff_t>(source_.size());
        const auto centre = static_cast<std::ptrdiff_t>(i);
        double sum = 0;
        for (std::ptrdiff_t d = -taps_; d <= taps_; ++d) {
            const std::ptrdiff_t j = centre - d;
            // Source samples beyond either end count as 0, which is why compare_heard leaves out
            // the ends when it can.
            if (j < 0 || j >= n) continue;
            sum += w[static_cast<std::size_t>(d + taps_)] * source_[static_cast<std::size_t>(j)];
        }
        return sum;
    }

private:
    // Only a view: the caller's samples must outlive this object.
    std::span<const std::int16_t> source_;
    HeardLowPass low_pass_;
    double period_;
    // Must stay declared after low_pass_, whose reach its initializer uses. The extra tap makes
    // room for a lag of one period: a reach of 100 with a period of 30 gives 4 + 1 = 5 taps either
    // side, 11 weights in all.
    std::ptrdiff_t taps_;
};

struct Fit {
    double noise = 0;
    double signal = 0;
    double gain = 0;
    std::size_t count = 0;
};

// Least squares heard = offset + gain x source over the samples given.
Fit fit(const BandLimitedSource& source, std::span<const double> heard, std::span<const std::size_t> samples,
        double lag)
{
    std::vector<double> w;
    source.weights(lag, w);
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (std::size_t i : samples) {
        const double x = source.at(i, w);
        const double y = heard[i];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }
    Fit result;
    result.count = samples.size();
    const auto n = static_cast<double>(samples.size());
    if (n == 0) return result;
    // Removing the means here takes the offset out of the fit. For x = 0, 1, 2 and y = 3, 5, 7: vx
    // = 5 - 9/3 = 2, vy = 83 - 225/3 = 8 and cxy = 19 - 45/3 = 4, so the gain is 2, the signal 8
    // and the noise 0.
    const double vx = sxx - sx * sx / n;
    const double vy = syy - sy * sy / n;
    const double cxy = sxy - sx * sy / n;
    // A flat source, or a heard signal flat but for rounding (far below one
    // step of the level table): nothing of the one is in the other.
    if (vx <= 0 || vy <= 1e-3 * n) {
        result.noise = std::max(vy, 0.0);
        return result;
    }
    result.gain = cxy / vx;
    result.signal = result.gain * result.gain * vx;
    // Rounding can bring a near-perfect fit slightly below 0, hence the clamp.
    result.noise = std::max(vy - cxy * cxy / vx, 0.0);
    return result;
}

}  // namespace

HeardComparison compare_heard(std::span<const std::int16_t> source, std::span<const double> heard,
                              const HeardBand& band, double sample_tstates)
{
    HeardComparison result;
    const BandLimitedSource band_limited(source, band, sample_tstates);
    const std::size_t n = std::min(source.size(), heard.size());
    const auto edge = static_cast<std::size_t>(band_limited.taps());
    // With 5 taps, more than 40 samples are needed before 5 are dropped at each end; a shorter
    // signal keeps them all.
    const bool leave_ends = n > 8 * edge;
    std::vector<std::size_t> counted;
    for (std::size_t i = leave_ends ? edge : 0; i < (leave_ends ? n - edge : n); ++i)
        if (!std::isnan(heard[i])) counted.push_back(i);
    if (counted.empty()) return result;

    // The lag on a few thousand evenly spread samples: coarse steps, then finer.
    std::vector<std::size_t> probe;
    // Whole division: 39999 counted samples give a stride of 1 and are all probed, while 40000
    // give 2 and leave 20000.
    const std::size_t stride = std::max<std::size_t>(1, counted.size() / 20000);
    for (std::size_t k = 0; k < counted.size(); k += stride) probe.push_back(counted[k]);
    double best_lag = 0;
    // Noise is never negative, so -1 marks that no lag has been tried yet.
    double best_noise = -1;
    double step = sample_tstates / 8;
    for (double lag = -sample_tstates; lag <= sample_tstates; lag += step) {
        const Fit f = fit(band_limited, heard, probe, lag);
        if (best_noise < 0 || f.noise < best_noise) {
            best_noise = f.noise;
            best_lag = lag;
        }
    }
    for (int round = 0; round < 3; ++round) {
        const double centre = best_lag;
        // Four of the new steps span one old step, so each round searches the whole gap to the
        // neighbouring lags. The step shrinks from 1/8 of a period to 1/32, 1/128 and 1/512.
        step /= 4;
        for (int k = -4; k <= 4; ++k) {
            const double lag = centre + k * step;
            const Fit f = fit(band_limited, heard, probe, lag);
            if (f.noise < best_noise) {
                best_noise = f.noise;
                best_lag = lag;
            }
        }
    }
    const Fit f = fit(band_limited, heard, counted, best_lag);
    result.compared = f.count;
    result.gain = f.gain;
    result.lag = best_lag / sample_tstates;
    // A signal of 0 has no logarithm, so the ratio stays 0 then. The floor on the noise avoids
    // dividing by 0 on a perfect fit.
    if (f.signal > 0) result.snr_db = 10 * std::log10(f.signal / std::max(f.noise, 1e-30));
    return result;
}
