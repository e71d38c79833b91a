#pragma once
// Comparing what the cartridge plays with the input, shared by the tests and
// the benchmarks: the exact search's result as heard under the engine's write
// timing, and the signal-to-noise ratio of a heard signal.
#include <cmath>
#include <cstdint>
#include <vector>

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

// The exact search's result as the cartridge plays it.
inline std::vector<std::int16_t> exact_search_heard(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> stream;
    VolumeTable table{};
    exact_search(samples, stream, table);
    return heard_preview(stream, table);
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
