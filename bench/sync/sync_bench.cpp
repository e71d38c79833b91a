// Sound and pictures in step over a long clip: a 3-minute video with a white
// flash and a 1 kHz beep every 5 s goes through reelcart make, and the
// cartridge plays on the test machine at 60 Hz and at 50 Hz. For every event
// the time from "half the screen white" to "the beep at half its level".
//
//   sync_bench [SECONDS] [--against REELCART] [--keep] [--moving]
//
// --against makes the same clip with another reelcart too (say, a build of
// an earlier version) and prints its offsets beside; --keep leaves the clip
// and the last cartridge in the bench's folder; --moving has a small grey
// square cross the screen all the while, so that the records before each
// flash change a little.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "av_events.h"
#include "cartridge_type.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

bool make_cartridge(const std::string& program, const fs::path& folder)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(program.c_str(), program.c_str(), "make", "clip.mp4", "--no-preview", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Offsets in ms, beep minus flash.
std::vector<double> offsets(const EventTimes& times)
{
    std::vector<double> ms = beep_offsets(times);
    for (double& v : ms) v *= 1000.0;
    return ms;
}

struct Column {
    std::string label;
    std::vector<double> ms;
    RecordLateness lateness;
};

}  // namespace

int main(int argc, char** argv)
{
    EventClip clip;
    clip.seconds = 180.0;
    std::string against;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--keep") keep = true;
        else if (std::string(argv[i]) == "--moving") clip.moving = true;
        else if (std::string(argv[i]) == "--against" && i + 1 < argc) against = argv[++i];
        else clip.seconds = std::atof(argv[i]);
    }
    const fs::path folder = fs::temp_directory_path() / "reelcart-sync-bench";
    std::vector<std::pair<std::string, std::string>> programs{{"this", REELCART}};
    if (!against.empty()) programs.emplace_back("against", against);

    std::vector<Column> columns;
    for (const auto& [name, program] : programs) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (const std::string error = write_event_clip((folder / "clip.mp4").string(), clip); !error.empty()) {
            std::fprintf(stderr, "sync_bench: %s\n", error.c_str());
            return 1;
        }
        if (!make_cartridge(program, folder)) {
            std::fprintf(stderr, "sync_bench: %s make failed\n", program.c_str());
            return 1;
        }
        const std::vector<std::uint8_t> rom = read_file(folder / "clip.rom");
        const RomType type = cartridge_type_of(rom).value_or(RomType::k16);
        for (const int hz : {60, 50})
            columns.push_back({name + " " + std::to_string(hz) + " Hz", offsets(play_events(rom, type, hz, clip.seconds)),
                               record_lateness(rom, type, hz, clip.seconds)});
    }
    if (keep) std::printf("clip and cartridge kept in %s\n", folder.c_str());
    else fs::remove_all(folder);

    std::printf("%d s clip, an event every %g s from %g s; beep minus flash in ms\n", static_cast<int>(clip.seconds),
                clip.period, clip.first);
    std::printf("%8s", "event s");
    for (const Column& c : columns) std::printf(" %16s", c.label.c_str());
    std::printf("\n");
    std::size_t rows = 0;
    for (const Column& c : columns) rows = std::max(rows, c.ms.size());
    for (std::size_t r = 0; r < rows; ++r) {
        std::printf("%8.0f", clip.first + clip.period * static_cast<double>(r));
        for (const Column& c : columns) {
            if (r < c.ms.size()) std::printf(" %16.1f", c.ms[r]);
            else std::printf(" %16s", "-");
        }
        std::printf("\n");
    }
    std::printf("%8s", "worst");
    for (const Column& c : columns) {
        double worst = 0.0;
        for (const double v : c.ms) worst = std::abs(v) > std::abs(worst) ? v : worst;
        std::printf(" %16.1f", worst);
    }
    std::printf("\n%8s", "late");
    for (const Column& c : columns)
        std::printf(" %16s", (std::to_string(c.lateness.late) + "/" + std::to_string(c.lateness.records) + ", " +
                              std::to_string(c.lateness.worst_ticks) + " t").c_str());
    std::printf("\ngoal: every offset within +-20 ms on both machines; records begun late (a tick or more) /\n"
                "records, and the worst lateness in ticks: none more than one tick late\n");
    return 0;
}
