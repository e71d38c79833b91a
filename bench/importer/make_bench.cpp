// reelcart make against the clock: the wall time of the whole chain (import,
// sound search, build; and with the preview) beside the length of the clip
// it makes, and the peak memory of the process, for clips of the bundled
// scene as a camera would give them.
//
//   make_bench [SECONDS] [--against REELCART] [--repeat N]
//
// SECONDS of video (default 20). The preview of the cartridge is timed with
// and without its video, and the video's share set beside make's own cost
// (goal: at most half; run under `taskset -c 0,1` for two cores). The --msx2
// cases choose the palette anew each time (the palette search's cost) and,
// beside them, take the V9938's power-on palette. --repeat runs each command
// N times and keeps the fastest, which other work on the machine disturbs
// least. --against runs every command with another
// reelcart as well (say, a build of an earlier version), turn about, and
// prints its figures beside this one's. Last, the clip's pictures decoded
// and scaled alone: every frame beside the frames no picture shows left out.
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
#include "video_source.h"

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

// Decodes and scales the clip's pictures at 10 a second, as the import
// does, on this thread alone. Returns the seconds it took (CPU time of the
// process, which counts the decoder's threads too) or a negative on failure.
double decode_pictures(const std::string& path, bool leave_out_unseen, double& wall)
{
    std::string error;
    auto video = VideoSource::open(path, error);
    if (!video) return -1.0;
    video->set_output({256, 144}, Framing::fit);
    if (leave_out_unseen) video->expect_pictures(0.0, 10.0);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    SourceFrame frame;
    for (int k = 0; video->frame_at(k / 10.0, frame, error) == VideoSource::Result::frame; ++k) {
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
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
    // One folder per run: other runs may be going on beside this one.
    const fs::path folder = fs::temp_directory_path() / ("reelcart-make-bench-" + std::to_string(::getpid()));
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
        {"preview --no-video", {"preview", "clip.rom", "--seconds", std::to_string(seconds + 1), "--out", "p",
                                "--no-video"}},
        {"preview (with the video)", {"preview", "clip.rom", "--seconds", std::to_string(seconds + 1), "--out", "p"}},
    };
    double make_alone = 0.0, preview_plain = 0.0, preview_video = 0.0;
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
        const std::string label = c.label;
        if (label == "make --no-preview (quality sound)") make_alone = run.seconds;
        if (label == "preview --no-video") preview_plain = run.seconds;
        if (label == "preview (with the video)") preview_video = run.seconds;
    }
    std::printf("the preview's video: %.2f s, %.2f of make's own %.2f s; the whole preview %.2f of it\n",
                preview_video - preview_plain, (preview_video - preview_plain) / make_alone, make_alone,
                preview_video / make_alone);
    std::printf("goals: make at least 3x faster than the clip lasts; peak under 200 MiB; the preview's video at "
                "most 0.5 of make\n\n");

    // Decoding alone, every frame against only the frames a picture may show
    // (and those others refer to), turn about, best of three.
    std::printf("%-38s %9s %9s\n", "decoding the pictures at 10 a second", "wall s", "CPU s");
    for (const bool leave_out : {false, true}) {
        double best_wall = 1e9;
        double best_cpu = 1e9;
        for (int round = 0; round < 3; ++round) {
            double wall = 0.0;
            const double cpu = decode_pictures((folder / "clip.mp4").string(), leave_out, wall);
            if (cpu < 0.0) {
                std::fprintf(stderr, "make_bench: cannot decode the clip\n");
                return 1;
            }
            best_wall = std::min(best_wall, wall);
            best_cpu = std::min(best_cpu, cpu);
        }
        std::printf("%-38s %9.2f %9.2f\n", leave_out ? "unseen frames left out" : "every frame", best_wall, best_cpu);
    }
    fs::remove_all(folder);
    return 0;
}
