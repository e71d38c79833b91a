// What the viewer sees, from a video file to the MSX screen, measured side by
// side in one run. For each camera-like clip (generated, encoded with
// libx264): the picture series is imported as `reelcart make` does, a
// cartridge is built from it with silent sound by the exact builder and by
// its paced mode, each sized as make sizes it (or --mbit N), and each
// cartridge plays on the test machine. Printed per
// clip: the mean blurred CIEDE2000 of the importer alone (each picture
// against its own source frame), of its pictures held (each shown whole at
// its moment, every tick against the source frame due then: the best an
// engine could show at this picture rate) and through the engine (the screen at every
// 1/60 s tick against the source frame due then, so the drawing lag
// counts; target ≤ 5) with its 95th percentile over the ticks (target ≤ 8),
// the share of 8 × 8 blocks changed per picture (target for the still with
// noise: under 5 %), ms per imported picture, and at the end the peak
// resident memory.
//
// Then, for each clip, its colours on each model (paced builds, as make
// makes them): the palette not stored and stored, on an MSX1 and an MSX2,
// and with --msx2 the V9938's power-on palette and one chosen for the clip
// (with the time its search took), each on an MSX2.
//
// usage: viewer_bench [FOLDER] [--rate R] [--mbit N] [--only TEXT] [--reuse] [--diffusion | --plain] [--carry X]
//                     [--no-lead-in] [--no-colours] [--photo FILE | --video FILE [--seconds S]]
// The defaults are `reelcart make`'s: 20 pictures a second, ordered dither
// as the importer does it by default, and the clip opening with its first
// picture held while the engine draws it. The clip's time, which the
// distance through the engine is measured over, begins after that lead-in;
// the lead-in's own ticks, against the first frame, are printed apart.
// --plain is the reference the others are judged against: a per-row pair
// search with no dither and no memory.
// --photo films the same camera work over a picture of your own (a camera
// photo gives real texture and colour; any picture FFmpeg reads) in place of
// the painted landscapes. --video measures a clip of your own instead (its
// first S seconds with --seconds): any file FFmpeg reads, the sound left out.
// The footage is kept in FOLDER (default: the temporary folder) between runs;
// --reuse also keeps the imported pictures (no import time is measured then).
// Each build's distance at every tick goes to FOLDER/CLIP/ticks-MODE.txt,
// the importer's at every picture to FOLDER/CLIP/pictures-importer.txt.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "av_events.h"
#include "build_form.h"
#include "camera_footage.h"
#include "cartridge_layout.h"
#include "cartridge_screen.h"
#include "cartridge_sizes.h"
#include "cartridge_type.h"
#include "clip_samples.h"
#include "configuration_file.h"
#include "frame_record.h"
#include "frame_sources.h"
#include "paced_frame_loop.h"
#include "palette_search.h"
#include "picture_distance.h"
#include "picture_quantiser.h"
#include "picture_series.h"
#include "rom_image.h"
#include "run_build.h"
#include "video_source.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path folder = fs::temp_directory_path() / "reelcart_viewer_bench";
    double rate = 60.0 / make_frame_ticks;
    int mbit = 0;  // as make sizes it
    std::string only;
    bool reuse = false;
    DitherMode dither = DitherMode::ordered;
    bool hold_rows = true;
    float carry = QuantiserSettings{}.error_carry;  // the ordered dither's error carried down
    bool lead_in = true;
    std::string photo;
    std::string video;
    double seconds = -1.0;  // of --video; all of it when negative
    bool colours = true;    // the colour runs on an MSX2 as well (--no-colours: only the table above)
};

struct QuietProgress final : ProgressSink {
    void open_progress() override {}
    ProgressAnswer progress_tick(double) override { return ProgressAnswer::proceed; }
    void close_progress() override {}
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string slug(const std::string& name)
{
    std::string s;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) s += c;
        else if (!s.empty() && s.back() != '_') s += '_';
    return s;
}

// The photo scaled to fill a landscape, or what is wrong with it.
std::string read_photo(const std::string& path, std::optional<RgbPicture>& photo)
{
    std::string error;
    std::unique_ptr<VideoSource> source = VideoSource::open(path, error);
    if (!source) return error;
    source->set_output({landscape_width, landscape_height}, Framing::fill);
    SourceFrame frame;
    if (source->frame_at(0.0, frame, error) != VideoSource::Result::frame) return error.empty() ? "holds no picture" : error;
    photo.emplace(frame.width, frame.height);
    photo->rgb = std::move(frame.rgb);
    return "";
}

// Generates the clips that are not there yet, in a child process, so that
// the painting's memory does not count in the peak measured here.
bool make_footage(const std::vector<FootageClip>& clips, const fs::path& folder, const std::string& photo_path,
                  const std::string& suffix)
{
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        int failures = 0;
        std::optional<RgbPicture> photo;
        if (!photo_path.empty())
            if (const std::string error = read_photo(photo_path, photo); !error.empty()) {
                std::fprintf(stderr, "viewer_bench: %s: %s\n", photo_path.c_str(), error.c_str());
                _exit(1);
            }
        for (const FootageClip& clip : clips) {
            const fs::path path = folder / (slug(clip.name) + suffix + ".mp4");
            if (fs::exists(path)) continue;
            std::printf("filming \"%s\" (%.1f s) ...\n", clip.name.c_str(), clip.seconds());
            std::fflush(stdout);
            const std::string error =
                write_footage(clip, (folder / "filming.mp4").string(), photo ? &*photo : nullptr);
            if (!error.empty()) {
                std::fprintf(stderr, "viewer_bench: %s: %s\n", path.c_str(), error.c_str());
                ++failures;
                continue;
            }
            fs::rename(folder / "filming.mp4", path);
        }
        std::fflush(stdout);
        _exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ScreenPicture read_s02(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    ScreenPicture picture{};
    if (bytes.size() >= 7 + 0x3800) {
        std::copy_n(&bytes[7], 6144, picture.pattern.begin());
        std::copy_n(&bytes[7 + 0x2000], 6144, picture.colour.begin());
    }
    return picture;
}

// A 24-bit bottom-up bitmap as the importer writes it.
SourceFrame read_bmp(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    if (bytes.size() < 54) return {};
    const auto u32 = [&](std::size_t at) {
        return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    SourceFrame frame{u32(18), u32(22), {}};
    frame.rgb.resize(static_cast<std::size_t>(frame.width * frame.height * 3));
    const int stride = (frame.width * 3 + 3) / 4 * 4;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = &bytes[static_cast<std::size_t>(u32(10) + (frame.height - 1 - y) * stride + x * 3)];
            std::uint8_t* q = &frame.rgb[static_cast<std::size_t>((y * frame.width + x) * 3)];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    return frame;
}

// Mean distance over pairs, on both cores.
class DistanceAverage {
public:
    explicit DistanceAverage(const fs::path& log = {})
    {
        if (!log.empty()) log_.open(log);
    }
    void add(SourceFrame a, SourceFrame b)
    {
        pairs_.emplace_back(std::move(a), std::move(b));
        if (pairs_.size() == 32) flush();
    }
    double mean()
    {
        flush();
        return count_ == 0 ? 0.0 : total_ / count_;
    }
    // The distance that a share q of the moments stays within.
    double percentile(double q)
    {
        flush();
        if (values_.empty()) return 0.0;
        std::vector<double> sorted = values_;
        const auto at = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
        return sorted[at];
    }

private:
    void flush()
    {
        std::vector<double> d(pairs_.size());
        const auto run = [&](std::size_t from) {
            for (std::size_t i = from; i < pairs_.size(); i += 2)
                d[i] = mean_blurred_ciede2000(pairs_[i].first, pairs_[i].second);
        };
        std::thread other(run, 1);
        run(0);
        other.join();
        for (const double x : d) {
            total_ += x;
            if (log_.is_open()) log_ << x << '\n';
            values_.push_back(x);
        }
        count_ += static_cast<double>(d.size());
        pairs_.clear();
    }
    std::vector<std::pair<SourceFrame, SourceFrame>> pairs_;
    std::vector<double> values_;
    double total_ = 0.0, count_ = 0.0;
    std::ofstream log_;
};

struct ImportFigures {
    int pictures = 0;  // the lead-in's included
    int lead_in = 0;
    PictureSize size;
    double ms_per_picture = 0.0;
    double delta_e = 0.0;
    // The pictures as if shown whole the moment each is due, every tick
    // against the source frame due then: what the engine could show at
    // best at this picture rate.
    double held_delta_e = 0.0;
    double changed_share = 0.0;  // of the picture's blocks, picture to picture
};

// The build's settings: make's, with the picture rate given.
BuildFormValues build_form(double rate)
{
    BuildFormValues form;
    form.picture_path = "clip0000.s02";
    form.picture_rate = std::to_string(rate);
    form.frame_ticks = std::to_string(make_frame_ticks);
    return form;
}

// Pictures ahead of the clip, as make writes them.
int lead_in_for(PictureSize size, double rate)
{
    return lead_in_pictures(build_form(rate), size.width / 8, size.height / 8, rate);
}

ImportFigures import_clip(const fs::path& video, const fs::path& folder, double rate, double seconds,
                          const QuantiserSettings& quantiser, bool lead_in, bool reuse)
{
    ImportFigures f;
    if (reuse && fs::exists(series_file(folder.string(), "clip", 0, ".bmp"))) {
        while (fs::exists(series_file(folder.string(), "clip", f.pictures, ".bmp"))) ++f.pictures;
        const SourceFrame first = read_bmp(series_file(folder.string(), "clip", 0, ".bmp"));
        f.size = {first.width, first.height};
        if (lead_in) f.lead_in = lead_in_for(f.size, rate);
    } else {
        fs::remove_all(folder);
        fs::create_directories(folder);
        SeriesSettings settings;
        settings.rate = rate;
        settings.duration = seconds;
        settings.quantiser = quantiser;
        if (lead_in) settings.lead_in = [rate](PictureSize size) { return lead_in_for(size, rate); };
        QuietProgress progress;
        const auto start = std::chrono::steady_clock::now();
        const SeriesResult series = import_picture_series(video.string(), folder.string(), "clip", settings, progress);
        const double import_seconds = seconds_since(start);
        if (!series.message.empty()) std::fprintf(stderr, "viewer_bench: %s\n", series.message.c_str());
        f.pictures = series.pictures;
        f.lead_in = series.lead_in;
        f.size = series.size;
        f.ms_per_picture = f.pictures > f.lead_in ? 1000.0 * import_seconds / (f.pictures - f.lead_in) : 0.0;
    }

    DistanceAverage average(folder / "pictures-importer.txt");
    ScreenPicture previous{};
    double changed = 0.0;
    const int columns = f.size.width / 8, rows = f.size.height / 8;
    for (int n = f.lead_in; n < f.pictures; ++n) {
        const ScreenPicture picture = read_s02(series_file(folder.string(), "clip", n, ".s02"));
        average.add(shown_picture(picture, quantiser.palette, f.size.width, f.size.height),
                    read_bmp(series_file(folder.string(), "clip", n, ".bmp")));
        if (n > f.lead_in)
            for (int by = 0; by < rows; ++by)
                for (int bx = 0; bx < columns; ++bx) {
                    const auto at = static_cast<std::size_t>((by * 32 + bx) * 8);
                    changed += std::equal(&picture.pattern[at], &picture.pattern[at + 8], &previous.pattern[at]) &&
                                       std::equal(&picture.colour[at], &picture.colour[at + 8], &previous.colour[at])
                                   ? 0.0
                                   : 1.0;
                }
        previous = picture;
    }
    f.delta_e = average.mean();
    const int clip_pictures = f.pictures - f.lead_in;

    std::string error;
    if (std::unique_ptr<VideoSource> source = VideoSource::open(video.string(), error)) {
        source->set_output(f.size, Framing::fit);
        DistanceAverage held(folder / "ticks-held.txt");
        SourceFrame due, shown;
        int shown_number = -1;
        for (int tick = 0; tick < static_cast<int>(clip_pictures * 60.0 / rate); ++tick) {
            const int n = f.lead_in + static_cast<int>(tick * rate / 60.0);
            if (n != shown_number) {
                shown = shown_picture(read_s02(series_file(folder.string(), "clip", n, ".s02")), quantiser.palette,
                                      f.size.width, f.size.height);
                shown_number = n;
            }
            SourceFrame next;
            if (source->frame_at(tick / 60.0, next, error) == VideoSource::Result::frame) due = std::move(next);
            if (!due.rgb.empty()) held.add(shown, due);
        }
        f.held_delta_e = held.mean();
    }
    f.changed_share = clip_pictures > 1 ? changed / ((clip_pictures - 1) * columns * rows) : 0.0;
    return f;
}

struct EngineFigures {
    std::string summary;
    double delta_e = 0.0;         // over the clip's time
    double delta_e_95 = 0.0;      // its 95th percentile over the ticks
    double lead_in_delta_e = 0.0;  // over the lead-in, against the first frame
    double changed_share = 0.0;   // blocks redrawn per frame record, of the picture's blocks
    double frames_per_second = 0.0;
    RecordLateness late_60, late_50;  // records begun after their tick
};

// The frame stream's records: blocks redrawn and ticks shown.
void count_records(const std::vector<std::uint8_t>& rom, int blocks, EngineFigures& f)
{
    namespace header = cartridge_layout::header;
    const int frames = rom[header::frame_count] | rom[header::frame_count + 1] << 8;
    const bool listed = cartridge_engine_of(rom) == EngineVariant::make;
    std::span<const std::uint8_t> stream(rom);
    stream = stream.subspan(static_cast<std::size_t>(cartridge_layout::data_start(RomType::k16, listed ? EngineVariant::make : EngineVariant::standard)));
    double changed = 0.0, ticks = 0.0;
    for (int r = 0; r < frames; ++r) {
        const std::optional<RecordExtent> record = record_extent(stream, listed, rom[header::bitmap_bytes]);
        if (!record) break;
        stream = stream.subspan(static_cast<std::size_t>(record->bytes));
        ticks += record->duration;
        changed += static_cast<double>(record->changed);
    }
    f.changed_share = frames > 0 ? changed / (frames * blocks) : 0.0;
    f.frames_per_second = ticks > 0 ? frames * 60.0 / ticks : 0.0;
}

// A cartridge as make builds it: the blocks' choice, MSX2 timing and
// colours, the palette stored or not.
struct Cartridge {
    BlockChoice choice = BlockChoice::paced;
    bool msx2 = false;
    bool colour_compat = false;
    std::string label;  // of its tick log
};

// Builds the cartridge and watches it on each model, in that order.
std::vector<EngineFigures> build_and_watch_on(const fs::path& video, const fs::path& folder, const ImportFigures& import,
                                              double rate, int mbit, const Cartridge& cartridge,
                                              const std::vector<MsxGeneration>& models)
{
    std::vector<EngineFigures> all(models.size());
    EngineFigures& f = all.front();
    const int ticks = static_cast<int>(import.pictures * 60.0 / rate);
    // Silence: every sample plays volume triple 0, which is all zero.
    write_bytes(folder / "sound.bin", std::vector<std::uint8_t>(static_cast<std::size_t>((ticks + 13) * 7120 / 60)));
    write_bytes(folder / "psgtable.bin", std::vector<std::uint8_t>(768));

    BuildFormValues form = build_form(rate);
    form.last_number = std::to_string(import.pictures - 1);
    form.choice = cartridge.choice;
    form.msx2 = cartridge.msx2;
    form.colour_compat = cartridge.colour_compat;
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    // As make sizes its cartridge, unless the size is given: a build at the
    // largest size tells what the clip needs, then the smallest that holds it.
    CartridgeSizing sizing(RomType::k16, mbit > 0 ? std::optional<int>(mbit) : std::nullopt);
    BuildOutcome outcome;
    for (std::optional<int> size = sizing.next(); size; size = sizing.next()) {
        form.mbit = *size;
        outcome = build_from_form(form);
        sizing.built(*size, outcome);
    }
    fs::current_path(before);
    f.summary = closing_message(outcome) + " (" + std::to_string(form.mbit) + " Mbit cartridge)";
    if (!outcome.written()) return all;
    const std::vector<std::uint8_t> rom = read_bytes(folder / "reelcart.rom");
    count_records(rom, import.size.width / 8 * (import.size.height / 8), f);
    f.late_60 = record_lateness(rom, RomType::k16, 60, ticks / 60.0);
    f.late_50 = record_lateness(rom, RomType::k16, 50, ticks / 60.0);

    for (std::size_t m = 0; m < models.size(); ++m) {
        EngineFigures& g = all[m];
        if (m > 0) {
            g.summary = f.summary;
            g.changed_share = f.changed_share;
            g.frames_per_second = f.frames_per_second;
        }
        std::string error;
        std::unique_ptr<VideoSource> source = VideoSource::open(video.string(), error);
        if (!source) {
            g.summary = error;
            continue;
        }
        source->set_output(import.size, Framing::fit);
        const std::string model = models[m] == MsxGeneration::msx1 ? "" : "-msx2";
        DistanceAverage average(folder / ("ticks-" + cartridge.label + model + ".txt"));
        DistanceAverage lead_in;
        const int lead_in_ticks = static_cast<int>(import.lead_in * 60.0 / rate);
        SourceFrame due;
        const std::string watched = watch_cartridge(
            rom, RomType::k16, centred_area(import.size.width, import.size.height), ticks,
            [&](int tick, const SourceFrame& shown) {
                SourceFrame next;
                const int clip_tick = std::max(tick - lead_in_ticks, 0);
                if ((clip_tick > 0 || due.rgb.empty()) &&
                    source->frame_at(clip_tick / 60.0, next, error) == VideoSource::Result::frame)
                    due = std::move(next);
                (tick < lead_in_ticks ? lead_in : average).add(shown, due);
            },
            models[m]);
        if (!watched.empty()) g.summary = watched;
        g.delta_e = average.mean();
        g.delta_e_95 = average.percentile(0.95);
        g.lead_in_delta_e = lead_in.mean();
    }
    return all;
}

EngineFigures build_and_watch(const fs::path& video, const fs::path& folder, const ImportFigures& import, double rate,
                              int mbit, BlockChoice choice)
{
    return build_and_watch_on(video, folder, import, rate, mbit,
                              {choice, false, false, choice == BlockChoice::paced ? "paced" : "exact"},
                              {MsxGeneration::msx1})
        .front();
}

// The builder keeps a configuration file's palettes for the rest of the
// run, so every MSX2 cartridge names its palette in its own folder.
void write_msx2_palette(const fs::path& folder, const Palette16& palette)
{
    const std::string text = palette_section_text(msx2_palette_header, palette);
    write_bytes(folder / "reelcart_config.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The same clip in colour on each model: make's paced cartridge with the
// palette not stored (on an MSX1, figures, and an MSX2) and stored, then
// --msx2 with the V9938's power-on palette and with one chosen for the clip
// (each imported again for its palette, into a folder of its own).
std::string colours_on_models(const std::string& name, const fs::path& video, const fs::path& folder,
                              const ImportFigures& import, const EngineFigures& paced, const QuantiserSettings& quantiser,
                              const Options& options)
{
    const double rate = options.rate;
    const int mbit = options.mbit;
    const double not_stored_msx2 =
        build_and_watch_on(video, folder, import, rate, mbit, {BlockChoice::paced, false, false, "paced"},
                           {MsxGeneration::msx2})
            .front()
            .delta_e;
    const std::vector<EngineFigures> stored = build_and_watch_on(
        video, folder, import, rate, mbit, {BlockChoice::paced, false, true, "stored"},
        {MsxGeneration::msx1, MsxGeneration::msx2});

    const auto msx2_run = [&](const fs::path& place, const Palette16& palette, ImportFigures& imported) {
        QuantiserSettings q = quantiser;
        q.palette = palette;
        imported = import_clip(video, place, rate, options.seconds, q, options.lead_in, options.reuse);
        write_msx2_palette(place, palette);
        return build_and_watch_on(video, place, imported, rate, mbit, {BlockChoice::paced, true, true, "msx2"},
                                  {MsxGeneration::msx2})
            .front()
            .delta_e;
    };
    ImportFigures power_on_import, chosen_import;
    const double power_on = msx2_run(folder.string() + "-msx2-power-on", msx2_built_in_palette, power_on_import);

    SeriesSettings sampled;
    sampled.rate = rate;
    sampled.duration = options.seconds;
    const auto start = std::chrono::steady_clock::now();
    std::vector<SourceFrame> frames;
    if (const std::string error = sample_series_frames(video.string(), sampled, 24, frames); !error.empty())
        std::fprintf(stderr, "viewer_bench: %s\n", error.c_str());
    const Palette16 palette = choose_msx2_palette(frames);
    const double search_seconds = seconds_since(start);
    const double chosen = msx2_run(folder.string() + "-msx2-chosen", palette, chosen_import);

    char line[200];
    std::snprintf(line, sizeof line, "%-13s | %6.2f %8.2f | %6.2f %8.2f | %8.2f %8.2f | %8.2f %8.2f %6.2f", name.c_str(),
                  paced.delta_e, not_stored_msx2, stored[0].delta_e, stored[1].delta_e, power_on_import.delta_e,
                  power_on, chosen_import.delta_e, chosen, search_seconds);
    return line;
}

long peak_rss_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

constexpr const char* usage =
    "usage: viewer_bench [FOLDER] [--rate R] [--mbit N] [--only TEXT] [--reuse] [--diffusion | --plain] [--carry X]\n"
    "                    [--no-lead-in] [--no-colours] [--photo FILE | --video FILE [--seconds S]]\n";

Options read_options(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rate" && i + 1 < argc) o.rate = std::stod(argv[++i]);
        else if (arg == "--mbit" && i + 1 < argc) o.mbit = std::stoi(argv[++i]);
        else if (arg == "--only" && i + 1 < argc) o.only = argv[++i];
        else if (arg == "--reuse") o.reuse = true;
        else if (arg == "--diffusion") o.dither = DitherMode::diffusion;
        else if (arg == "--plain") {
            o.dither = DitherMode::none;
            o.hold_rows = false;
            o.carry = 0.0f;
        }
        else if (arg == "--carry" && i + 1 < argc) o.carry = std::stof(argv[++i]);
        else if (arg == "--no-lead-in") o.lead_in = false;
        else if (arg == "--no-colours") o.colours = false;
        else if (arg == "--photo" && i + 1 < argc) o.photo = argv[++i];
        else if (arg == "--video" && i + 1 < argc) o.video = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc) o.seconds = std::stod(argv[++i]);
        else if (arg == "--help" || arg == "-h") {
            std::printf("%s", usage);
            std::exit(0);
        } else if (arg.starts_with("-")) {
            std::fprintf(stderr, "viewer_bench: %s: unknown option or missing value\n%s", arg.c_str(), usage);
            std::exit(2);
        } else {
            o.folder = arg;
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = read_options(argc, argv);
    fs::create_directories(options.folder);
    // The clips measured: the bench's own footage (of a photo kept apart
    // from the painted one), or the one video given.
    struct Measured {
        std::string name;
        fs::path video, folder;
    };
    std::vector<Measured> measured;
    if (options.video.empty()) {
        std::vector<FootageClip> clips = benchmark_footage();
        std::erase_if(clips, [&](const FootageClip& c) { return c.name.find(options.only) == std::string::npos; });
        const std::string suffix = options.photo.empty() ? "" : "_" + slug(fs::path(options.photo).stem().string());
        if (!make_footage(clips, options.folder, options.photo, suffix)) return 1;
        for (const FootageClip& clip : clips)
            measured.push_back({clip.name, options.folder / (slug(clip.name) + suffix + ".mp4"),
                                options.folder / (slug(clip.name) + suffix)});
    } else {
        const std::string name = fs::path(options.video).stem().string();
        measured.push_back({name, options.video, options.folder / ("video_" + slug(name))});
    }

    const char* dither = options.dither == DitherMode::diffusion ? "diffusion"
                         : options.dither == DitherMode::none    ? "no"
                                                                 : "ordered";
    std::printf("pictures imported at %.0f a second with %s dither (error carried down: %.2f), %s, 256 x 192 at most;\n"
                "cartridges 16K, %s, silent\n",
                options.rate, dither, static_cast<double>(options.carry),
                options.hold_rows ? "rows held while they cost little more" : "no row memory",
                options.mbit > 0 ? (std::to_string(options.mbit) + " Mbit").c_str() : "sized as make sizes them");
    std::printf("%-13s %5s %7s | %9s %6s %7s | %9s %5s %7s %6s | %9s %5s %7s %6s\n", "clip", "pics", "ms/pic",
                "importer", "held", "changed", "exact", "", "redrawn", "fps", "paced", "", "redrawn", "fps");
    std::printf("%-13s %5s %7s | %9s %6s %7s | %9s %5s %7s %6s | %9s %5s %7s %6s\n", "", "", "", "dE2000", "", "",
                "dE2000", "p95", "", "", "dE2000", "p95", "", "");
    QuantiserSettings quantiser;
    quantiser.dither = options.dither;
    quantiser.error_carry = options.carry;
    quantiser.hold_rows = options.hold_rows;
    std::vector<std::string> summaries, lead_ins, latenesses, colour_lines;
    for (const Measured& clip : measured) {
        const fs::path& video = clip.video;
        const fs::path& folder = clip.folder;
        const ImportFigures import =
            import_clip(video, folder, options.rate, options.seconds, quantiser, options.lead_in, options.reuse);
        const EngineFigures exact = build_and_watch(video, folder, import, options.rate, options.mbit, BlockChoice::exact);
        const EngineFigures paced = build_and_watch(video, folder, import, options.rate, options.mbit, BlockChoice::paced);
        std::printf("%-13s %5d %7.1f | %9.2f %6.2f %6.1f%% | %9.2f %5.1f %6.1f%% %6.2f | %9.2f %5.1f %6.1f%% %6.2f\n",
                    clip.name.c_str(), import.pictures, import.ms_per_picture, import.delta_e, import.held_delta_e,
                    100.0 * import.changed_share, exact.delta_e, exact.delta_e_95, 100.0 * exact.changed_share,
                    exact.frames_per_second, paced.delta_e, paced.delta_e_95, 100.0 * paced.changed_share,
                    paced.frames_per_second);
        std::fflush(stdout);
        if (options.colours) colour_lines.push_back(colours_on_models(clip.name, video, folder, import, paced, quantiser, options));
        summaries.push_back(clip.name + ": exact \"" + exact.summary + "\", paced \"" + paced.summary + "\"");
        const auto late = [](const RecordLateness& l) {
            return std::to_string(l.late) + "/" + std::to_string(l.records) + " late, worst " +
                   std::to_string(l.worst_ticks) + " ticks";
        };
        latenesses.push_back(clip.name + ": exact " + late(exact.late_60) + " (50 Hz: " + late(exact.late_50) +
                             "); paced " + late(paced.late_60) + " (50 Hz: " + late(paced.late_50) + ")");
        if (import.lead_in > 0) {
            char text[160];
            std::snprintf(text, sizeof text, "%s: %d pictures (%d ticks), dE2000 exact %.2f, paced %.2f",
                          clip.name.c_str(), import.lead_in, static_cast<int>(import.lead_in * 60.0 / options.rate),
                          exact.lead_in_delta_e, paced.lead_in_delta_e);
            lead_ins.emplace_back(text);
        }
    }
    if (options.colours) {
        std::printf("\ncolours on each model, paced builds through the engine, mean dE2000 (importer: of the pictures):\n");
        std::printf("%-13s | %-15s | %-15s | %-17s | %-24s\n", "", "palette not", "make's defaults", "--msx2, power-on",
                    "--msx2, chosen for clip");
        std::printf("%-13s | %-15s | %-15s | %-17s | %-24s\n", "", "stored", "(stored)", "palette", "");
        std::printf("%-13s | %6s %8s | %6s %8s | %8s %8s | %8s %8s %6s\n", "clip", "MSX1", "MSX2", "MSX1", "MSX2",
                    "importer", "MSX2", "importer", "MSX2", "s");
        for (const std::string& line : colour_lines) std::printf("%s\n", line.c_str());
    }
    if (!lead_ins.empty()) {
        std::printf("\nlead-in (first picture held while the engine draws it, not counted above):\n");
        for (const std::string& s : lead_ins) std::printf("  %s\n", s.c_str());
    }
    std::printf("\nrecords the engine began a tick or more after their tick, at 60 Hz (at 50 Hz):\n");
    for (const std::string& s : latenesses) std::printf("  %s\n", s.c_str());
    std::printf("\nbuild summaries:\n");
    for (const std::string& s : summaries) std::printf("  %s\n", s.c_str());
    std::printf("peak resident memory: %.1f MiB (footage made in a child process)\n", static_cast<double>(peak_rss_kib()) / 1024.0);
    return 0;
}
