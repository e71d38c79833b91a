// reelcart make against the clock: the wall time of the whole chain (import,
// sound search, build; and with the preview) beside the length of the clip
// it makes, and the peak memory of the process, for clips of the bundled
// scene as a camera would give them.
//
//   make_bench [SECONDS] [--against REELCART] [--repeat N]
//
// --repeat runs each command N times and keeps the fastest, which other
// work on the machine disturbs least.
// SECONDS of video (default 20). The --msx2 cases choose the palette anew
// each time (the palette search's cost) and, beside them, take the V9938's
// power-on palette. --against runs every command with another
// reelcart as well (say, a build of an earlier version), turn about, and
// prints its figures beside this one's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo_scene.h"
#include "tune_writer.h"
#include "video_clip_writer.h"

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = 0.0;
    double peak_mib = 0.0;
    int status = -1;
};

// Runs program with the arguments in folder, its output thrown away.
Run run_reelcart(const std::string& program, const fs::path& folder, const std::vector<std::string>& arguments)
{
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 20;
    std::string against;
    int repeat = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--against" && i + 1 < argc) against = argv[++i];
        else if (std::string(argv[i]) == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        else seconds = std::atoi(argv[i]);
    }
    const fs::path folder = fs::temp_directory_path() / "reelcart-make-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);

    ClipFormat clip;
    clip.width = 1280;
    clip.height = 720;
    clip.frame_count = seconds * clip.frames_per_second;
    clip.video_codec = "libx264";
    clip.audio_codec = "aac";
    std::printf("clip: %d s of H.264 %dx%d at %d frames a second with AAC sound\n", seconds, clip.width,
                clip.height, clip.frames_per_second);
    const std::string error = write_video_clip(
        (folder / "clip.mp4").string(), clip, [](int index, RgbPicture& frame) { render_demo_frame(index, frame); },
        [&](int, long long n) { return tune_value(static_cast<double>(n) / clip.sample_rate); });
    if (!error.empty()) {
        std::fprintf(stderr, "make_bench: %s\n", error.c_str());
        return 1;
    }

    std::printf("%-44s %9s %14s %10s", "command", "wall s", "clip / wall", "peak MiB");
    if (!against.empty()) std::printf(" %14s %14s", "against wall s", "against MiB");
    std::printf("\n");
    const struct {
        const char* label;
        std::vector<std::string> arguments;
    } cases[] = {
        {"make --no-preview (quality sound)", {"make", "clip.mp4", "--no-preview"}},
        {"make --no-preview --exact", {"make", "clip.mp4", "--no-preview", "--exact"}},
        {"make --no-preview --msx2 (palette chosen)", {"make", "clip.mp4", "--no-preview", "--msx2", "--new-palette"}},
        {"make --no-preview --msx2 --palette msx2", {"make", "clip.mp4", "--no-preview", "--msx2", "--palette", "msx2",
                                                     "--new-palette"}},
        {"make (with the preview)", {"make", "clip.mp4"}},
        {"import only", {"import", "clip.mp4", "--out", "pictures"}},
    };
    for (const auto& c : cases) {
        Run run, other{0.0, 0.0, 0};
        for (int k = 0; k < repeat; ++k) {
            const Run mine = run_reelcart(REELCART, folder, c.arguments);
            if (k == 0 || mine.status != 0 || mine.seconds < run.seconds) run = mine;
            if (against.empty()) continue;
            const Run theirs = run_reelcart(against, folder, c.arguments);
            if (k == 0 || theirs.status != 0 || theirs.seconds < other.seconds) other = theirs;
        }
        if (run.status != 0 || other.status != 0) {
            std::fprintf(stderr, "make_bench: reelcart %s failed (%d, %d)\n", c.label, run.status, other.status);
            return 1;
        }
        std::printf("%-44s %9.2f %13.1fx %10.1f", c.label, run.seconds, seconds / run.seconds, run.peak_mib);
        if (!against.empty()) std::printf(" %14.2f %14.1f", other.seconds, other.peak_mib);
        std::printf("\n");
    }
    std::printf("goals: make at least 3x faster than the clip lasts; peak under 200 MiB\n");
    fs::remove_all(folder);
    return 0;
}
