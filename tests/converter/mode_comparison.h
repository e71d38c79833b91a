#pragma once
// Comparing what the cartridge plays with the input, shared by the tests and
// the benchmarks: in band, as a listener hears it (common/heard_comparison.h),
// and, for comparison with earlier figures, each sample period's average
// level under the engine's write timing, which cannot see what happens
// inside a period.
#include <algorithm>
#include <cmath>
#include <span>
#include <cstdint>
#include <vector>

#include "heard_band.h"
#include "heard_comparison.h"
#include "heard_levels.h"
#include "period_levels.h"
#include "progress_sink.h"
#include "quality_search.h"
#include "search_pass.h"
#include "volume_model.h"
#include "volume_table.h"

// A progress sink that lets everything run to its end.
struct SilentProgress : ProgressSink {
    void open_progress() override {}
    ProgressAnswer progress_tick(double) override { return ProgressAnswer::proceed; }
    void close_progress() override {}
};

// Pass 1, the table, pass 2: the exact search's stream and table.
inline void exact_search(std::vector<std::int16_t> samples, std::vector<std::uint8_t>& stream, VolumeTable& table)
{
    SilentProgress progress;
    const auto n = static_cast<std::int32_t>(samples.size());
    samples.insert(samples.end(), 3, samples.empty() ? std::int16_t{0} : samples.back());
    const VolumeModel& model = build_model_tables();
    TripleHistogram histogram{};
    search_pass_one(model, samples.data(), n, histogram, progress);
    table = select_volume_table(histogram);
    stream.assign(samples.size(), 0);
    std::vector<std::uint8_t> preview(2 * samples.size());
    search_pass_two(model, table, samples.data(), n, stream.data(), preview.data(), progress);
    stream.resize(static_cast<std::size_t>(n));
}

// Each sample period's average level under the engine's write timing,
// minus 32768.
inline std::vector<std::int16_t> period_average_heard(std::span<const std::uint8_t> stream, const VolumeTable& table)
{
    const PeriodLevels levels = period_levels();
    std::vector<std::int16_t> heard(stream.size());
    VolumeTriple before = silent_triple;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const VolumeTriple now = table[stream[i]];
        const double level = levels.steady[now] + levels.carry[before] - 32768.0;
        heard[i] = static_cast<std::int16_t>(std::clamp(std::lround(level), -32768L, 32767L));
        before = now;
    }
    return heard;
}

// The start left out of comparisons: the rise from the engine's silent
// volumes to the level the sound plays around (a click for the exact
// search; a fade in for the quality search, of a quarter of a second where
// the input starts quietly) and the low-pass's reach after it, 0.3 s. The
// quality search's stream falls back to level 0 at its end, which is left
// out as long.
inline constexpr std::size_t start_left_out = 2100;
inline constexpr std::size_t end_left_out = 2100;

// In band, against the input: heard[i] the heard level in the middle of
// sample i's period (NaN: left out).
inline HeardComparison in_band(std::span<const std::int16_t> input, std::vector<double> heard)
{
    std::fill(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(std::min(start_left_out, heard.size())), NAN);
    std::fill(heard.end() - static_cast<std::ptrdiff_t>(std::min(end_left_out, heard.size())), heard.end(), NAN);
    return compare_heard(input, heard, engine_heard_band, sample_period_tstates);
}

// In band: the stream played under the engine's write timing, against the input.
inline HeardComparison in_band(std::span<const std::int16_t> input, std::span<const std::uint8_t> stream,
                               const VolumeTable& table)
{
    return in_band(input, heard_levels(stream, table));
}

// Each sample period's average level, with the gain and offset that bring
// it nearest the input, against the input, in dB (the start left out).
inline double period_average_snr_db(std::span<const std::int16_t> input, std::span<const std::uint8_t> stream,
                                    const VolumeTable& table)
{
    const std::vector<std::int16_t> heard = period_average_heard(stream, table);
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, n = 0;
    for (std::size_t i = start_left_out; i + end_left_out < heard.size(); ++i) {
        const double x = input[i], y = heard[i];
        sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y, n += 1;
    }
    if (n == 0) return 0;
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n, cxy = sxy - sx * sy / n;
    if (vx <= 0 || vy <= 0) return 0;
    return 10.0 * std::log10(cxy * cxy / vx / std::max(vy - cxy * cxy / vx, 1e-30));
}

// The input's power over the power of what the heard signal gets wrong, in dB.
inline double snr_db(const std::vector<std::int16_t>& input, const std::vector<std::int16_t>& heard)
{
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const double error = static_cast<double>(input[i]) - heard[i];
        signal += static_cast<double>(input[i]) * input[i];
        noise += error * error;
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-9));
}
