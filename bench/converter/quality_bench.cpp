// The exact search and the quality search (`trivox convert --quality`) side
// by side on generated signals at the engine's 7033 Hz: the SNR of what the
// cartridge plays (each sample period's level under the engine's write
// timing) against the input, the speed as a multiple of real time (in
// processor time, which other work on the machine does not inflate) and the
// peak RSS (taken before the test machine runs). Each conversion runs in a
// child process of its own, so that its peak RSS is its own.
//
// usage: quality_bench [SECONDS [MACHINE_SECONDS]]     (60 and 5 by default)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <span>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "heard_comparison.h"
#include "machine_playback.h"
#include "quality_search.h"
#include "test_signals.h"

namespace {

constexpr double rate = 7033.0;

struct Result {
    double snr = 0;
    double machine_snr = 0;  // on the test machine, over the first machine_seconds
    double seconds = 0;
    double rss_mib = 0;
};

struct Signal {
    const char* name;
    std::function<std::vector<std::int16_t>(std::size_t)> make;
};

// The SNR of what the test machine plays of the first samples of a stream.
double machine_snr_db(const std::vector<std::int16_t>& input, std::span<const std::uint8_t> stream,
                      const VolumeTable& table, std::size_t count)
{
    count = std::min(count, stream.size());
    const MachinePlayback played = play_on_test_machine(stream.first(count), table);
    if (played.heard.size() < count) return NAN;
    std::vector<std::int16_t> heard(count);
    for (std::size_t i = 0; i < count; ++i) heard[i] = static_cast<std::int16_t>(std::lround(played.heard[i]));
    return snr_db(std::vector<std::int16_t>(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count)), heard);
}

Result convert(const Signal& signal, std::size_t n, std::size_t machine_count, bool quality)
{
    const std::vector<std::int16_t> input = signal.make(n);
    const std::clock_t start = std::clock();
    std::vector<std::int16_t> heard;
    std::vector<std::uint8_t> stream;
    VolumeTable table{};
    if (quality) {
        SilentProgress progress;
        QualityConversion out;
        convert_for_quality(input, progress, out);
        heard = std::move(out.preview);
        stream = std::move(out.stream);
        table = out.table;
    } else {
        exact_search(input, stream, table);
        heard = heard_preview(stream, table);
    }
    Result result;
    result.seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    result.snr = snr_db(input, heard);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    result.rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.machine_snr = machine_snr_db(input, stream, table, machine_count);
    return result;
}

Result in_child(const Signal& signal, std::size_t n, std::size_t machine_count, bool quality)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        const Result result = convert(signal, n, machine_count, quality);
        if (write(pipe_ends[1], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) _exit(1);
        _exit(0);
    }
    close(pipe_ends[1]);
    Result result;
    if (read(pipe_ends[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result.snr = NAN;
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const double machine_seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const auto n = static_cast<std::size_t>(seconds * rate);
    const auto machine_count = static_cast<std::size_t>(machine_seconds * rate);
    const std::vector<Signal> signals{
        {"music-like", [](std::size_t count) { return test_signals::music_like(count, rate); }},
        {"speech-like", [](std::size_t count) { return test_signals::speech_like(count, rate); }},
        {"drum-like", [](std::size_t count) { return test_signals::drum_like(count, rate); }},
        {"chirp", [](std::size_t count) { return test_signals::sine_sweep(count, rate); }},
    };
    std::printf("quality_bench: %.0f s of each signal at %.0f Hz (%zu samples). SNR of the heard levels\n"
                "(each sample period under the engine's write timing) against the input, over the whole\n"
                "signal, and on the test machine (the engine playing the stream through the table while it\n"
                "draws, its PSG log rendered at every T-state) over the first %.0f s.\n\n",
                seconds, rate, n, machine_seconds);
    std::printf("%-12s | %9s %9s %8s | %9s %9s | %10s %11s | %9s %9s\n", "input", "exact dB", "quality", "gain",
                "exact MSX", "qual. MSX", "exact xRT", "quality xRT", "exact MiB", "qual. MiB");
    for (const Signal& signal : signals) {
        const Result exact = in_child(signal, n, machine_count, false);
        const Result quality = in_child(signal, n, machine_count, true);
        std::printf("%-12s | %9.1f %9.1f %+8.1f | %9.1f %9.1f | %10.1f %11.1f | %9.1f %9.1f\n", signal.name,
                    exact.snr, quality.snr, quality.snr - exact.snr, exact.machine_snr, quality.machine_snr,
                    seconds / exact.seconds, seconds / quality.seconds, exact.rss_mib, quality.rss_mib);
    }
    std::printf("\nGoals: quality >= 34 dB on music-like, >= 30 dB on speech-like, >= 12 dB above exact on\n"
                "every input; >= 10x real time; peak RSS < 200 MiB.\n");
    return 0;
}
