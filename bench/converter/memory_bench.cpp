// The memory an hour of sound takes to convert: `trivox convert` and
// `trivox convert --quality` side by side on one generated WAV (music-like,
// 16-bit mono at the engine's rate), and both with --resample on the same
// music at 22050 Hz, each run as a child process whose peak
// RSS and processor time the system reports when it ends (wait4), beside
// `trivox --version` for what the program takes before any work. The
// outputs' sizes are checked too, so that a figure is never that of a
// conversion that stopped early.
//
// usage: memory_bench [SECONDS [FOLDER [TRIVOX]]]   (3600 s, in a new folder under
// /tmp; TRIVOX: another build's program, e.g. an earlier one, to measure instead)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <vector>

#include "engine_timing.h"
#include "mono_wav.h"
#include "test_signals.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    bool ok = false;
    double rss_mib = 0;
    double cpu_seconds = 0;
};

// Runs trivox with the arguments in folder, its output thrown away.
Run run_trivox(const std::string& program, const std::string& folder, const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    Run run;
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

// n samples of music at the rate, as a 16-bit mono WAV.
bool write_music(const std::string& path, std::size_t n, double rate)
{
    const std::vector<std::int16_t> samples = test_signals::music_like(n, rate);
    std::vector<std::uint8_t> header(mono_wav_header_size);
    write_mono_wav_header(header.data(), static_cast<std::uint32_t>(rate), static_cast<std::int32_t>(n));
    std::ofstream wav(path, std::ios::binary);
    wav.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    for (std::int16_t s : samples) {
        const auto bits = static_cast<std::uint16_t>(s);
        const char bytes[] = {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
        wav.write(bytes, 2);
    }
    return static_cast<bool>(wav);
}

// The outputs of NAME.wav, n samples long (about n when resampled).
bool outputs_whole(const std::string& folder, const std::string& name, std::uintmax_t n, bool resampled)
{
    std::error_code error;
    const std::uintmax_t length = fs::file_size(folder + "/" + name + ".bin", error);
    const std::uintmax_t slack = resampled ? n / 1000 : 0;
    return length + slack >= n && length <= n + slack &&
           fs::file_size(folder + "/" + name + "_test.wav", error) == mono_wav_header_size + 2 * length &&
           fs::file_size(folder + "/psgtable.bin", error) == 768;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3600.0;
    std::string folder = argc > 2 ? argv[2] : "";
    const std::string program = argc > 3 ? argv[3] : TRIVOX;
    const bool own_folder = folder.empty();
    if (folder.empty()) {
        char pattern[] = "/tmp/memory_bench.XXXXXX";
        if (mkdtemp(pattern) == nullptr) return 1;
        folder = pattern;
    }
    const double rate = engine_samples_per_second;
    const auto n = static_cast<std::size_t>(seconds * rate);
    const auto n_22k = static_cast<std::size_t>(seconds * 22050);
    if (!write_music(folder + "/hour.wav", n, rate) || !write_music(folder + "/hour22k.wav", n_22k, 22050)) {
        std::fprintf(stderr, "memory_bench: %s: cannot write the WAV files\n", folder.c_str());
        return 1;
    }
    std::printf("memory_bench: %.0f s of music-like sound (%zu samples, %.1f MiB of WAV; at 22050 Hz %.1f MiB) in %s,\n"
                "converted by %s\n\n",
                seconds, n, static_cast<double>(mono_wav_header_size + 2 * n) / 1048576.0,
                static_cast<double>(mono_wav_header_size + 2 * n_22k) / 1048576.0, folder.c_str(), program.c_str());
    std::printf("%-26s | %9s | %8s | %8s | %s\n", "command", "peak MiB", "CPU s", "xRT", "outputs");
    const Run version = run_trivox(program, folder, {"--version"});
    std::printf("%-26s | %9.1f | %8.2f | %8s | %s\n", "trivox --version", version.rss_mib, version.cpu_seconds, "",
                version.ok ? "-" : "FAILED");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* output;
        bool resampled;
    } modes[] = {
        {"trivox convert", {"convert", "hour.wav"}, "hour", false},
        {"trivox convert --quality", {"convert", "--quality", "hour.wav"}, "hour", false},
        {"  --resample, 22050 Hz", {"convert", "--resample", "hour22k.wav"}, "hour22k", true},
        {"  --resample --quality", {"convert", "--resample", "--quality", "hour22k.wav"}, "hour22k", true},
    };
    for (const auto& mode : modes) {
        const Run run = run_trivox(program, folder, mode.arguments);
        const bool whole = run.ok && outputs_whole(folder, mode.output, n, mode.resampled);
        std::printf("%-26s | %9.1f | %8.2f | %8.1f | %s\n", mode.name, run.rss_mib, run.cpu_seconds,
                    seconds / run.cpu_seconds, whole ? "whole" : "FAILED");
        std::fflush(stdout);
    }
    std::printf("\nGoal: --quality under 50 MiB peak for an hour of sound, >= 10x real time on one core\n"
                "(processor time; xRT of the sound's length). The exact search holds the WAV, its samples,\n"
                "the stream and the preview whole, as it always has (resampled: both rates' samples).\n");
    if (own_folder) fs::remove_all(folder);
    return 0;
}
