// The exact search and the quality search (`trivox convert --quality`) side
// by side on generated signals at the engine's 7033 Hz: the SNR of what the
// cartridge plays (each sample period's level under the engine's write
// timing) against the input, the speed as a multiple of real time (in
// processor time, which other work on the machine does not inflate) and the
// peak RSS. Each conversion runs in a child process of its own, so that its
// peak RSS is its own.
//
// usage: quality_bench [SECONDS]     (60 by default)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "heard_comparison.h"
#include "quality_search.h"
#include "test_signals.h"

namespace {

constexpr double rate = 7033.0;

struct Result {
    double snr = 0;
    double seconds = 0;
    double rss_mib = 0;
};

struct Signal {
    const char* name;
    std::function<std::vector<std::int16_t>(std::size_t)> make;
};

Result convert(const Signal& signal, std::size_t n, bool quality)
{
    const std::vector<std::int16_t> input = signal.make(n);
    const std::clock_t start = std::clock();
    std::vector<std::int16_t> heard;
    if (quality) {
        SilentProgress progress;
        QualityConversion out;
        convert_for_quality(input, progress, out);
        heard = out.preview;
    } else {
        heard = exact_search_heard(input);
    }
    Result result;
    result.seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    result.snr = snr_db(input, heard);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    result.rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return result;
}

Result in_child(const Signal& signal, std::size_t n, bool quality)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        const Result result = convert(signal, n, quality);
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
    const auto n = static_cast<std::size_t>(seconds * rate);
    const std::vector<Signal> signals{
        {"music-like", [](std::size_t count) { return test_signals::music_like(count, rate); }},
        {"speech-like", [](std::size_t count) { return test_signals::speech_like(count, rate); }},
        {"drum-like", [](std::size_t count) { return test_signals::drum_like(count, rate); }},
        {"chirp", [](std::size_t count) { return test_signals::sine_sweep(count, rate); }},
    };
    std::printf("quality_bench: %.0f s of each signal at %.0f Hz (%zu samples); SNR of the heard levels\n"
                "(each sample period under the engine's write timing) against the input\n\n",
                seconds, rate, n);
    std::printf("%-12s | %9s %9s %8s | %10s %10s | %9s %9s\n", "input", "exact dB", "quality", "gain",
                "exact xRT", "quality xRT", "exact MiB", "qual. MiB");
    for (const Signal& signal : signals) {
        const Result exact = in_child(signal, n, false);
        const Result quality = in_child(signal, n, true);
        std::printf("%-12s | %9.1f %9.1f %+8.1f | %10.1f %11.1f | %9.1f %9.1f\n", signal.name, exact.snr,
                    quality.snr, quality.snr - exact.snr, seconds / exact.seconds, seconds / quality.seconds,
                    exact.rss_mib, quality.rss_mib);
    }
    std::printf("\nGoals: quality >= 34 dB on music-like, >= 30 dB on speech-like, >= 12 dB above exact on\n"
                "every input; >= 10x real time; peak RSS < 200 MiB.\n");
    return 0;
}
