// How fast the programs start: trivox --version and reelcart --version,
// beside an exact trivox convert of a one-second WAV and reelcart make --help
// (which opens no module), each run many times as a shell would, its output
// thrown away. Prints the median and 90th-percentile wall time of a run and
// the shared libraries it loads (the objects the dynamic loader maps in one
// run with LD_DEBUG=files: its "generating link map" lines, which it writes
// for every library it loads and for those dlopen'ed, unlike "calling init",
// which it skips for libraries without constructors).
//
//   startup_bench [RUNS]      (default 50, after 5 warm-ups)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double goal_ms = 15.0;
constexpr int warm_ups = 5;

struct Command {
    const char* label;
    const char* program;
    std::vector<std::string> arguments;
    bool start_up;  // held to the goal
};

// This process's environment without the loader's debugging, or with its
// report of the files it loads (LD_DEBUG=files, on standard error).
std::vector<std::string> environment(bool loader_report)
{
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string variable = *v;
        if (variable.rfind("LD_DEBUG", 0) != 0) variables.push_back(variable);
    }
    if (loader_report) variables.push_back("LD_DEBUG=files");
    return variables;
}

// Runs the command in folder, standard output to /dev/null and standard
// error to err_path; returns its exit status (-1 for a signal or no start).
int run(const Command& command, const fs::path& folder, const std::vector<std::string>& variables,
        const char* err_path = "/dev/null")
{
    std::vector<char*> argv{const_cast<char*>(command.program)};
    for (const std::string& a : command.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int failed = posix_spawn(&child, command.program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The libraries one run loads, from the loader's report.
std::size_t libraries_loaded(const Command& command, const fs::path& folder)
{
    const fs::path report = folder / "loader_report.txt";
    if (run(command, folder, environment(true), report.c_str()) != 0) return 0;
    std::ifstream in(report);
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find("file=");
        if (at != std::string::npos && line.find("generating link map") != std::string::npos)
            names.insert(line.substr(at + 5, line.find(' ', at) - at - 5));
    }
    fs::remove(report);
    return names.size();
}

// The value below which a fraction q of the sorted times lie (nearest rank).
double percentile(const std::vector<double>& sorted, double q)
{
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

void put_u32(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int b = 0; b < bytes; ++b) out.put(static_cast<char>(value >> (8 * b)));
}

// One second of a 440 Hz tone, 16-bit mono at the engine's 7033 Hz.
void write_tone(const fs::path& path)
{
    constexpr std::uint32_t rate = 7033;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put_u32(out, 36 + 2 * rate, 4);
    out.write("WAVEfmt ", 8);
    put_u32(out, 16, 4);
    put_u32(out, 1, 2);
    put_u32(out, 1, 2);
    put_u32(out, rate, 4);
    put_u32(out, 2 * rate, 4);
    put_u32(out, 2, 2);
    put_u32(out, 16, 2);
    out.write("data", 4);
    put_u32(out, 2 * rate, 4);
    for (std::uint32_t n = 0; n < rate; ++n) {
        const double v = 12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * n / rate);
        put_u32(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))), 2);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const fs::path folder = fs::temp_directory_path() / ("reelcart-startup-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    write_tone(folder / "tone.wav");

    const Command commands[] = {
        {"trivox --version", TRIVOX, {"--version"}, true},
        {"reelcart --version", REELCART, {"--version"}, true},
        {"trivox convert tone.wav (1 s, exact)", TRIVOX, {"convert", "tone.wav"}, false},
        {"reelcart make --help", REELCART, {"make", "--help"}, false},
    };
    const std::vector<std::string> plain = environment(false);
    std::printf("%d runs of each after %d warm-ups\n", runs, warm_ups);
    std::printf("%-38s %10s %10s %10s %8s\n", "command", "median ms", "90% ms", "libraries", "goal");
    for (const Command& command : commands) {
        std::vector<double> times;
        for (int k = 0; k < warm_ups + runs; ++k) {
            const auto start = std::chrono::steady_clock::now();
            if (run(command, folder, plain) != 0) {
                std::fprintf(stderr, "startup_bench: %s failed\n", command.label);
                fs::remove_all(folder);
                return 1;
            }
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (k >= warm_ups) times.push_back(ms);
        }
        std::sort(times.begin(), times.end());
        const double median = percentile(times, 0.5);
        const char* verdict = !command.start_up ? "" : median <= goal_ms ? "met" : "missed";
        std::printf("%-38s %10.2f %10.2f %10zu %8s\n", command.label, median, percentile(times, 0.9),
                    libraries_loaded(command, folder), verdict);
    }
    std::printf("goal: --version at most %.0f ms (median)\n", goal_ms);
    fs::remove_all(folder);
    return 0;
}
