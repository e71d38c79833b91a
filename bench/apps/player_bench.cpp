// The player against the clock: the bundled scene made into a cartridge by
// reelcart make, then played in the player window for SECONDS (default 60)
// on whatever display and sound device there are (QT_QPA_PLATFORM=offscreen
// for none). Prints, side by side, the ticks the window has played against
// the ticks its clock says are due, the sound underruns, and the process's
// processor time as a share of one core.
//
//   player_bench [SECONDS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo_scene.h"
#include "player_window.h"
#include "tune_writer.h"
#include "video_clip_writer.h"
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

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const fs::path folder = fs::temp_directory_path() / "reelcart-player-bench";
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
    const double cpu_before = processor_seconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &window, [&] { window.close(); });
    app.exec();
    const double wall_seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const double cpu = processor_seconds() - cpu_before;
    const double per_second = 3579545.0 / 59736.0;
    const double due = window.playing_seconds() * per_second;
    std::printf("played %.1f s on %s, paced by %s\n", wall_seconds, qPrintable(QGuiApplication::platformName()),
                window.has_sound() ? "the sound device's clock" : "the wall clock (no sound device)");
    std::printf("%-34s %12s\n", "measure", "figure");
    std::printf("%-34s %12llu\n", "ticks played (heard)", static_cast<unsigned long long>(window.heard_ticks()));
    std::printf("%-34s %12.1f\n", "ticks due by the pacing clock", due);
    std::printf("%-34s %12.1f\n", "ticks due by the wall clock", wall_seconds * per_second);
    std::printf("%-34s %12.2f\n", "played - due (ticks)", static_cast<double>(window.heard_ticks()) - due);
    std::printf("%-34s %12d\n", "sound underruns", window.underruns());
    std::printf("%-34s %11.1f%%\n", "processor time, share of one core", 100.0 * cpu / wall_seconds);
    std::printf("goals: within one tick of the clock after 60 s; no underrun; under 50%% of one core\n");
    fs::remove_all(folder);
    return 0;
}
