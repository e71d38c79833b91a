// The picture quantiser on generated 256 × 192 content, measured side by side
// in one run: time per picture with one and two threads and for a plain
// per-row pair search (no dither, no row memory); the mean blurred CIEDE2000
// between what the screen shows and the source for each dither mode
// (target: as low as possible; the plain search is the reference); the share
// of 8 × 8 blocks that change from picture to picture for a still with fresh
// noise (target: under 15 %) and a slow pan; and the peak resident memory.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "picture_distance.h"
#include "picture_quantiser.h"

namespace {

constexpr int width = 256;
constexpr int height = 192;
constexpr int sequence_length = 24;

// Smooth value noise in 0-1, for texture.
double value_noise(double x, double y, unsigned seed)
{
    const auto hash = [seed](int i, int j) {
        std::uint32_t h = static_cast<std::uint32_t>(i) * 374761393u + static_cast<std::uint32_t>(j) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
    };
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    const double fx = x - i, fy = y - j;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = hash(i, j) + sx * (hash(i + 1, j) - hash(i, j));
    const double bottom = hash(i, j + 1) + sx * (hash(i + 1, j + 1) - hash(i, j + 1));
    return top + sy * (bottom - top);
}

struct Colour {
    double r, g, b;
};

// A landscape in scene units (the screen shows 0-256 × 0-192 at zoom 1): sky,
// sun, textured hills, a house, a road, with fine texture everywhere.
Colour scene(double x, double y)
{
    const double grain = value_noise(x / 3.0, y / 3.0, 1) - 0.5;
    Colour c;
    const double horizon = 100.0 + 18.0 * std::sin(x / 40.0) + 10.0 * value_noise(x / 25.0, 0.0, 2);
    if (y < horizon) {
        const double t = y / horizon;
        c = {70 + 120 * t, 120 + 100 * t, 230 - 20 * t};
        const double cloud = value_noise(x / 30.0, y / 12.0, 3);
        if (cloud > 0.6) {
            const double k = std::min(1.0, (cloud - 0.6) * 4);
            c = {c.r + (240 - c.r) * k, c.g + (240 - c.g) * k, c.b + (245 - c.b) * k};
        }
        if (std::hypot(x - 200, y - 40) < 18) c = {255, 230, 120};
    } else {
        const double shade = 0.6 + 0.5 * value_noise(x / 12.0, y / 8.0, 4);
        c = {60 * shade, 150 * shade, 50 * shade};
        if (std::abs(x - 128 - (y - 192) * 0.8) < (y - horizon) * 0.4) c = {110 + 20 * grain, 105, 100};
    }
    if (x > 40 && x < 90 && y > 95 && y < 140) c = {180, 60 + 30 * value_noise(x / 4, y / 4, 5), 50};
    if (x > 55 && x < 70 && y > 115 && y < 140) c = {90, 60, 30};
    return {c.r + 30 * grain, c.g + 30 * grain, c.b + 30 * grain};
}

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// The scene seen through a window centred on (cx, cy), magnified by zoom,
// with Gaussian noise of sigma levels on every channel.
SourceFrame view(double cx, double cy, double zoom, double sigma, std::mt19937& random)
{
    SourceFrame frame{width, height, std::vector<std::uint8_t>(width * height * 3)};
    const auto gaussian = [&random] {
        const double u = (static_cast<double>(random()) + 1.0) / 4294967297.0;
        const double v = static_cast<double>(random()) / 4294967296.0;
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four samples a pixel, as a scaler's area filter would take.
            Colour sum{0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                const Colour c = scene(cx + (x + 0.25 + 0.5 * (s & 1) - width / 2.0) / zoom,
                                       cy + (y + 0.25 + 0.5 * (s >> 1) - height / 2.0) / zoom);
                sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
            }
            std::uint8_t* p = &frame.rgb[static_cast<std::size_t>((y * width + x) * 3)];
            p[0] = to_byte(sum.r + sigma * gaussian());
            p[1] = to_byte(sum.g + sigma * gaussian());
            p[2] = to_byte(sum.b + sigma * gaussian());
        }
    return frame;
}

SourceFrame gradients()
{
    SourceFrame frame{width, height, std::vector<std::uint8_t>(width * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &frame.rgb[static_cast<std::size_t>((y * width + x) * 3)];
            const int band = y / 48;  // grey, red to yellow, blue to cyan, a hue sweep
            const double t = x / 255.0, u = (y % 48) / 47.0;
            const double hue = t * 6.0;
            const double r = band == 0 ? t : band == 1 ? 0.5 + 0.5 * u : band == 2 ? 0.1 : std::clamp(std::abs(hue - 3.0) - 1.0, 0.0, 1.0);
            const double g = band == 0 ? t : band == 1 ? t : band == 2 ? t : std::clamp(2.0 - std::abs(hue - 2.0), 0.0, 1.0);
            const double b = band == 0 ? t : band == 1 ? 0.1 : band == 2 ? 0.5 + 0.5 * u : std::clamp(2.0 - std::abs(hue - 4.0), 0.0, 1.0);
            p[0] = to_byte(255 * r);
            p[1] = to_byte(255 * g);
            p[2] = to_byte(255 * b);
        }
    return frame;
}

struct Clip {
    const char* name;
    std::vector<SourceFrame> frames;
};

std::vector<Clip> clips()
{
    std::mt19937 random(7);
    std::vector<Clip> all;
    all.push_back({"gradients", {gradients()}});
    Clip photo{"scene", {}}, still{"noisy still", {}}, pan{"slow pan", {}}, zoom{"zoom", {}};
    photo.frames.push_back(view(128, 96, 1.0, 3.0, random));
    for (int f = 0; f < sequence_length; ++f) {
        still.frames.push_back(view(128, 96, 1.0, 2.0, random));
        pan.frames.push_back(view(128 + 0.5 * f, 96 + 0.25 * f, 1.0, 2.0, random));
        zoom.frames.push_back(view(120, 100, std::pow(1.02, f), 2.0, random));
    }
    all.push_back(std::move(photo));
    all.push_back(std::move(still));
    all.push_back(std::move(pan));
    all.push_back(std::move(zoom));
    return all;
}

struct Variant {
    const char* name;
    DitherMode dither;
    bool hold;
    int threads;
    float error_carry = QuantiserSettings{}.error_carry;
    bool refine = true;
};

const Variant plain{"plain pair search", DitherMode::none, false, 1};

QuantiserSettings settings_of(const Variant& v)
{
    QuantiserSettings s;
    s.dither = v.dither;
    s.hold_rows = v.hold;
    s.threads = v.threads;
    s.error_carry = v.error_carry;
    s.refine_patterns = v.refine;
    return s;
}

double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Timing {
    double wall = 1e9;  // ms per picture
    double cpu = 1e9;   // processor ms per picture, all threads together
};

// Per picture over every frame of every clip, best of three rounds. The
// processor time tells more than the wall time on a busy machine.
Timing ms_per_picture(const Variant& v, const std::vector<Clip>& all)
{
    Timing best;
    for (int round = 0; round < 3; ++round) {
        PictureQuantiser quantiser(settings_of(v));
        int count = 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_ms();
        for (const Clip& clip : all)
            for (const SourceFrame& frame : clip.frames) {
                quantiser.quantise(frame);
                ++count;
            }
        best.wall = std::min(best.wall, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count);
        best.cpu = std::min(best.cpu, (cpu_ms() - cpu_start) / count);
    }
    return best;
}

// The picture shown as palette indices, 8 × 8 blocks compared as the screen shows them.
bool block_changed(const ScreenPicture& a, const ScreenPicture& b, std::size_t block)
{
    for (std::size_t n = 0; n < 8; ++n) {
        const std::size_t at = block * 8 + n;
        for (int bit = 0; bit < 8; ++bit) {
            const auto shown = [bit](const ScreenPicture& p, std::size_t i) {
                return (p.pattern[i] >> bit & 1) != 0 ? p.colour[i] >> 4 : p.colour[i] & 15;
            };
            if (shown(a, at) != shown(b, at)) return true;
        }
    }
    return false;
}

struct Quality {
    double distance = 0.0;       // mean over the clip's frames
    double changed_share = 0.0;  // mean over the clip's frame-to-frame steps
};

Quality quality(const Variant& v, const Clip& clip)
{
    PictureQuantiser quantiser(settings_of(v));
    Quality q;
    ScreenPicture previous{};
    int steps = 0;
    for (std::size_t f = 0; f < clip.frames.size(); ++f) {
        const ScreenPicture picture = quantiser.quantise(clip.frames[f]);
        q.distance += mean_blurred_ciede2000(shown_picture(picture, msx1_built_in_palette, width, height), clip.frames[f]);
        if (f > 0) {
            int changed = 0;
            for (std::size_t b = 0; b < screen_blocks; ++b) changed += block_changed(previous, picture, b);
            q.changed_share += changed / static_cast<double>(screen_blocks);
            ++steps;
        }
        previous = picture;
    }
    q.distance /= static_cast<double>(clip.frames.size());
    if (steps > 0) q.changed_share /= steps;
    return q;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<Clip> all = clips();
    const bool speed_only = argc > 1 && std::string(argv[1]) == "--speed";

    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1)
        std::printf("Load average at the start: %.1f (the wall times and the 2-thread gain need an idle machine)\n",
                    load[0]);
    std::printf("Time per 256x192 picture (best of 3 rounds over %zu pictures)\n",
                [&] { std::size_t n = 0; for (const Clip& c : all) n += c.frames.size(); return n; }());
    const Variant one{"ordered, 1 thread", DitherMode::ordered, true, 1};
    const Variant two{"ordered, 2 threads", DitherMode::ordered, true, 2};
    const Variant diffusion_two{"diffusion, 2 threads", DitherMode::diffusion, true, 2};
    const Timing t_plain = ms_per_picture(plain, all), t_one = ms_per_picture(one, all),
                 t_two = ms_per_picture(two, all), t_diffusion = ms_per_picture(diffusion_two, all);
    std::printf("  %-22s %8s %8s\n", "", "wall", "cpu");
    std::printf("  %-22s %8.2f %8.2f ms\n", plain.name, t_plain.wall, t_plain.cpu);
    std::printf("  %-22s %8.2f %8.2f ms  (cpu %.2f x plain)\n", one.name, t_one.wall, t_one.cpu, t_one.cpu / t_plain.cpu);
    std::printf("  %-22s %8.2f %8.2f ms  (wall %.2f x faster than 1 thread; target <= 10 ms)\n", two.name, t_two.wall,
                t_two.cpu, t_one.wall / t_two.wall);
    std::printf("  %-22s %8.2f %8.2f ms\n", diffusion_two.name, t_diffusion.wall, t_diffusion.cpu);
    if (speed_only) return 0;

    const Variant variants[] = {plain,
                                {"none + row memory", DitherMode::none, true, 2},
                                {"ordered (the default)", DitherMode::ordered, true, 2},
                                {"ordered, no memory", DitherMode::ordered, false, 2},
                                {"ordered, no carry", DitherMode::ordered, true, 2, 0.0f},
                                {"ordered, no last step", DitherMode::ordered, true, 2, QuantiserSettings{}.error_carry, false},
                                {"diffusion + row memory", DitherMode::diffusion, true, 2}};
    std::printf("\nMean blurred CIEDE2000, picture as the screen shows it against its source (lower is better)\n");
    std::printf("  %-24s", "");
    for (const Clip& clip : all) std::printf(" %12s", clip.name);
    std::printf("\n");
    std::vector<std::vector<Quality>> results;
    for (const Variant& v : variants) {
        std::printf("  %-24s", v.name);
        results.emplace_back();
        for (const Clip& clip : all) {
            results.back().push_back(quality(v, clip));
            std::printf(" %12.2f", results.back().back().distance);
        }
        std::printf("\n");
    }
    std::printf("\nShare of 8x8 blocks changed per picture (target for the noisy still with ordered: < 15 %%)\n");
    std::printf("  %-24s %12s %12s %12s\n", "", "noisy still", "slow pan", "zoom");
    for (std::size_t i = 0; i < std::size(variants); ++i)
        std::printf("  %-24s %11.1f%% %11.1f%% %11.1f%%\n", variants[i].name, 100 * results[i][2].changed_share,
                    100 * results[i][3].changed_share, 100 * results[i][4].changed_share);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\nPeak resident memory: %.1f MiB (target: under 200 MiB for the whole import)\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
