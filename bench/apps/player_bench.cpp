// The player against the clock: the bundled scene made into a cartridge by
// reelcart make, then played in the player window for SECONDS (default 60)
// of its pacing clock, on a sound server of the benchmark's own whose null
// sink takes the sound at a real device's pace (PulseAudio; --machine-sound
// plays on the machine's own device instead, and with neither the window
// plays silent by the wall clock). Prints, side by side, the ticks heard
// against the ticks due by the pacing clock and by the wall clock since the
// sound began, the sound underruns, and the process's processor time as a
// share of one core.
//
//   player_bench [SECONDS] [--machine-sound]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "demo_scene.h"
#include "engine_timing.h"
#include "player_window.h"
#include "tune_writer.h"
#include "video_clip_writer.h"
#include "virtual_sound.h"
#include "whole_file.h"

namespace fs = std::filesystem;

namespace {

double processor_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// reelcart make on a 10-second clip of the bundled scene: clip.rom.
bool make_cartridge_in(const fs::path& folder)
{
    ClipFormat clip;
    clip.frame_count = 10 * clip.frames_per_second;
    const std::string error = write_video_clip(
        (folder / "clip.mkv").string(), clip, [](int index, RgbPicture& frame) { render_demo_frame(index, frame); },
        [&](int, long long n) { return tune_value(static_cast<double>(n) / clip.sample_rate); });
    if (!error.empty()) return false;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        std::freopen("/dev/null", "w", stdout);
        ::execl(REELCART, REELCART, "make", "clip.mkv", "--no-preview", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The moment the pacing clock began to run, on the wall clock and on its own.
struct ClockStart {
    bool seen = false;
    qint64 wall_nsecs = 0;
    double playing_seconds = 0;
    double processor_seconds = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 60.0;
    bool machine_sound = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--machine-sound") == 0) machine_sound = true;
        else seconds = std::atof(argv[i]);
    }
    std::unique_ptr<VirtualSound> sound;
    if (!machine_sound) {
        sound = std::make_unique<VirtualSound>();
        if (sound->server().empty()) std::printf("player_bench: %s\n", sound->problem().c_str());
        else sound->use_in_this_process();
    }
    const fs::path folder = fs::temp_directory_path() / ("reelcart-player-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (!make_cartridge_in(folder)) {
        std::fprintf(stderr, "player_bench: reelcart make failed\n");
        return 1;
    }
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    PlayerStart start;
    start.rom_path = (folder / "clip.rom").string();
    BlockPool pool;
    const LoadedFile file = load_whole_file(pool, reelcart_file_messages, start.rom_path, 1);
    start.config.cartridge.assign(file.block, file.block + file.length);
    PlayerWindow window(start);
    window.show();

    // Watches for the clock's first step, and ends the run SECONDS of the
    // pacing clock later.
    QElapsedTimer wall;
    wall.start();
    ClockStart begun;
    double played_seconds = 0;
    double wall_seconds = 0;
    double cpu = 0;
    std::uint64_t heard = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        const double now = window.playing_seconds();
        if (!begun.seen && now > 0) begun = {true, wall.nsecsElapsed(), now, processor_seconds()};
        if (!begun.seen || now < seconds) return;
        heard = window.heard_ticks();
        played_seconds = now;
        wall_seconds = static_cast<double>(wall.nsecsElapsed() - begun.wall_nsecs) / 1e9;
        cpu = processor_seconds() - begun.processor_seconds;
        window.close();
    });
    watch.start(5);
    app.exec();

    const double per_second = static_cast<double>(msx_clock_hz) / static_cast<double>(frame_tstates_60hz);
    const double due_by_pace = played_seconds * per_second;
    const double due_by_wall = (wall_seconds + begun.playing_seconds) * per_second;
    std::printf("played %.1f s on %s, paced by %s\n", played_seconds, qPrintable(QGuiApplication::platformName()),
                window.has_sound() ? (sound && !sound->server().empty() ? "the null sink's clock (a sound server of its own)"
                                                                         : "the sound device's clock")
                                   : "the wall clock (no sound device, silent)");
    std::printf("%-40s %12s %12s\n", "measure", "figure", "goal");
    std::printf("%-40s %12llu\n", "ticks heard", static_cast<unsigned long long>(heard));
    std::printf("%-40s %12.1f\n", "ticks due by the pacing clock", due_by_pace);
    std::printf("%-40s %12.1f\n", "ticks due by the wall clock", due_by_wall);
    std::printf("%-40s %12.2f %12s\n", "heard - due by the pacing clock", static_cast<double>(heard) - due_by_pace,
                "+-1");
    std::printf("%-40s %12.2f %12s\n", "heard - due by the wall clock", static_cast<double>(heard) - due_by_wall,
                "+-1");
    std::printf("%-40s %12d %12s\n", "sound underruns", window.underruns(), "0");
    std::printf("%-40s %11.1f%% %11s%%\n", "processor time, share of one core", 100.0 * cpu / wall_seconds, "< 50");
    fs::remove_all(folder);
    return 0;
}
