// Builds an 8 Mbit 16K image from a generated 600-picture 256 × 192 series at
// 30 pictures a second, and, in the same run, simply reads every file of the
// series once. Prints both times, their ratio (target: the build within 2×
// the reading) and the peak resident memory (target: under 48 MiB).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "block_pool.h"
#include "build_form.h"
#include "demo_scene.h"
#include "file_messages.h"
#include "picture_pair_writer.h"
#include "run_build.h"
#include "whole_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int picture_count = 600;
constexpr int rounds = 3;

struct QuietSink final : MessageSink {
    std::string text;
    void show_message(std::string_view message, MessageIcon) override { text = message; }
};

void write_series(const fs::path& folder)
{
    fs::create_directories(folder / "pictures");
    RgbPicture picture(256, 192);
    for (int frame = 0; frame < picture_count; ++frame) {
        render_demo_frame(frame, picture);
        write_picture_pair(picture, series_base((folder / "pictures").string(), "bench", frame));
    }
    // 21 s of sound, more than the 20 s movie needs.
    std::vector<std::uint8_t> sound(7120 * 21);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::uint8_t>(i * 7 % 256);
    write_bytes((folder / "sound.bin").string(), sound);
    write_bytes((folder / "psgtable.bin").string(), std::vector<std::uint8_t>(768, 5));
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads every picture file whole, one at a time, like the builder does.
double read_series_once()
{
    BlockPool pool;
    const auto start = std::chrono::steady_clock::now();
    for (int number = 0; number < picture_count; ++number)
        for (const char* extension : {".s02", ".bmp"}) {
            const LoadedFile file =
                load_whole_file(pool, reelcart_file_messages, series_base("pictures", "bench", number) + extension, 0);
            if (!file.message.empty()) std::fprintf(stderr, "%s\n", file.message.c_str());
            pool.pool_release_all();
        }
    return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "reelcart_build_bench";
    fs::remove_all(folder);
    std::printf("generating %d pictures in %s ...\n", picture_count, folder.c_str());
    write_series(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    BuildFormValues form;
    form.picture_path = "pictures/bench0000.s02";
    form.first_number = "0";
    form.last_number = std::to_string(picture_count - 1);
    form.picture_rate = "30";
    form.mbit = 8;
    form.type = RomType::k16;

    read_series_once();  // both sides start from a warm file cache
    double best_read = 1e9, best_build = 1e9;
    QuietSink sink;
    for (int round = 0; round < rounds; ++round) {
        best_read = std::min(best_read, read_series_once());
        const auto start = std::chrono::steady_clock::now();
        run_build(form, sink);
        best_build = std::min(best_build, seconds_since(start));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;

    std::printf("build summary:     %s\n", sink.text.c_str());
    std::printf("build time:        %.1f ms (best of %d)\n", best_build * 1000.0, rounds);
    std::printf("read series once:  %.1f ms (best of %d, %d files)\n", best_read * 1000.0, rounds, 2 * picture_count);
    std::printf("ratio build/read:  %.2f (target: at most 2)\n", best_build / best_read);
    std::printf("peak RSS:          %.1f MiB (target: under 48 MiB)\n", peak_mib);

    fs::current_path(previous);
    fs::remove_all(folder);
    return 0;
}
