// Converts 60 s of generated 16-bit mono audio at 7040 Hz, music-like and
// white noise, with our search, with the plain depth-first reference and with
// the baseline (the same walk leaving a nearest-first row once it costs the
// best, over candidate rows built beforehand, as the model tables would hold
// them), and prints the times side by side with the table-building time and
// peak RSS. The speed-up that counts is the one against the baseline.
//
// usage: converter_bench [SECONDS] [REFERENCE_SECONDS_MUSIC] [REFERENCE_SECONDS_NOISE]
// The reference is slow on noise, so by default it runs on a prefix of each
// input and its time is scaled to the whole input per sample; the output says
// so. Both searches are checked to agree on that prefix.
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "mode_comparison.h"
#include "reference_search.h"
#include "search_pass.h"
#include "test_signals.h"
#include "volume_model.h"
#include "volume_table.h"

namespace {

// Processor time of this process: other work on the machine slows the wall
// clock of a run, not this.
struct Clock {
    using time_point = std::clock_t;
    static time_point now() { return std::clock(); }
};

double seconds_since(Clock::time_point start)
{
    return static_cast<double>(Clock::now() - start) / CLOCKS_PER_SEC;
}

double peak_rss_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

struct Ours {
    double seconds = 0;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> preview;
    std::vector<std::uint8_t> table;
};

// Our whole search: pass 1, table selection, pass 2 (no file I/O).
Ours run_ours(const VolumeModel& model, const std::vector<std::int16_t>& samples, std::int32_t n)
{
    SilentProgress progress;
    Ours out;
    out.stream.resize(static_cast<std::size_t>(n));
    out.preview.resize(2 * static_cast<std::size_t>(n));
    out.table.resize(768);
    const auto start = Clock::now();
    TripleHistogram histogram{};
    search_pass_one(model, samples.data(), n, histogram, progress);
    const VolumeTable table = select_volume_table(histogram);
    search_pass_two(model, table, samples.data(), n, out.stream.data(), out.preview.data(), progress);
    out.seconds = seconds_since(start);
    write_volume_table_planes(table, out.table.data());
    return out;
}

std::vector<std::int16_t> with_lookahead(std::vector<std::int16_t> samples, std::size_t n)
{
    samples.resize(n);
    samples.insert(samples.end(), 3, samples.back());
    return samples;
}

struct Input {
    const char* name;
    std::vector<std::int16_t> samples;
    double reference_seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    constexpr double rate = 7040.0;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const double reference_music = argc > 2 ? std::atof(argv[2]) : 10.0;
    const double reference_noise = argc > 3 ? std::atof(argv[3]) : 0.5;
    const auto n = static_cast<std::size_t>(seconds * rate);

    std::vector<Input> inputs;
    inputs.push_back({"music-like", test_signals::music_like(n), reference_music});
    inputs.push_back({"white noise", test_signals::white_noise(n), reference_noise});

    // Ours first, so that the peak RSS is ours alone (the reference's tables
    // come later).
    auto start = Clock::now();
    const VolumeModel& model = build_model_tables();
    const double table_seconds = seconds_since(start);
    std::vector<double> our_seconds;
    for (const Input& input : inputs) {
        our_seconds.push_back(run_ours(model, with_lookahead(input.samples, n), static_cast<std::int32_t>(n)).seconds);
    }
    const double our_rss = peak_rss_mib();

    start = Clock::now();
    ReferenceTables reference_tables;
    const double reference_table_seconds = seconds_since(start);

    std::printf("converter_bench: %.0f s of 16-bit mono at %.0f Hz (%zu samples), both passes\n", seconds, rate, n);
    std::printf("table build: ours %.2f ms (target < 50 ms); plain transition table %.0f ms\n",
                table_seconds * 1000, reference_table_seconds * 1000);
    std::printf("peak RSS after our conversions: %.1f MiB (target < 88 MiB)\n\n", our_rss);
    std::printf("%-12s %9s | %-12s %9s %9s %9s %7s %7s | %13s %7s | %s\n", "input", "ours (s)", "prefix",
                "ref. (s)", "base (s)", "ours (s)", "vs ref", "vs base", "base est. (s)", "vs base", "same result");
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const Input& input = inputs[k];
        const auto prefix = std::min(n, static_cast<std::size_t>(input.reference_seconds * rate));
        const auto samples = with_lookahead(input.samples, prefix);
        start = Clock::now();
        const ReferenceOutputs expected =
            reference_conversion(reference_tables, samples, static_cast<std::int32_t>(prefix), 7040);
        const double reference = seconds_since(start);
        // The baseline's candidate rows exist before it starts, as a table.
        for (std::int16_t sample : samples) reference_tables.row(sample + 32768);
        start = Clock::now();
        const ReferenceOutputs baseline_result = reference_conversion(
            reference_tables, samples, static_cast<std::int32_t>(prefix), 7040, ReferenceWalk::leaving_sorted_rows);
        const double baseline = seconds_since(start);
        const Ours check = run_ours(model, samples, static_cast<std::int32_t>(prefix));
        const bool same = check.stream == expected.stream_file && check.table == expected.table_file &&
                          std::equal(check.preview.begin(), check.preview.end(), expected.preview_file.begin() + 44) &&
                          baseline_result.stream_file == expected.stream_file &&
                          baseline_result.table_file == expected.table_file &&
                          baseline_result.preview_file == expected.preview_file;
        const double scaled = baseline * static_cast<double>(n) / static_cast<double>(prefix);
        char prefix_text[32];
        std::snprintf(prefix_text, sizeof prefix_text, "first %.1f s", static_cast<double>(prefix) / rate);
        std::printf("%-12s %9.3f | %-12s %9.2f %9.2f %9.3f %6.0fx %6.0fx | %13.1f %6.0fx | %s\n", input.name,
                    our_seconds[k], prefix_text, reference, baseline, check.seconds, reference / check.seconds,
                    baseline / check.seconds, scaled, scaled / our_seconds[k], same ? "yes" : "NO");
    }
    std::printf("\nThe reference and the baseline run on a prefix of each input (they are slow on noise); ours\n"
                "runs on the same prefix right after them, and the first two ratios compare them. The estimate\n"
                "scales the baseline's prefix time to the whole input per sample; the last ratio compares it\n"
                "with ours on the whole input, measured first. Targets against the baseline: >= 20 on music,\n"
                ">= 200 on noise; all three give the same bytes.\n");
    return 0;
}
