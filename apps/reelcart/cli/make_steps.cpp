#include "make_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <variant>

#include "build_messages.h"
#include "cartridge_layout.h"
#include "command_messages.h"
#include "file_failure_recorder.h"
#include "file_messages.h"
#include "kept_message.h"
#include "make_palette.h"
#include "paced_frame_loop.h"
#include "rom_type.h"
#include "run_build.h"
#include "run_conversion.h"
#include "mono_wav.h"
#include "pcm16.h"
#include "whole_file.h"

namespace fs = std::filesystem;

namespace {

// The sound is made as long as the builder takes it (stream_bytes_per_second
// of clip time), plus the 0.2 s it reads ahead at the end.
constexpr double read_ahead_seconds = 0.25;
// The builds take the series from memory up to this size (a minute or so of
// full-screen pictures at 10 a second), else from the work folder's files.
constexpr std::size_t kept_series_bytes = std::size_t{64} << 20;

bool fail(MakeResult& result, std::string file, std::string what)
{
    result.failed_file = std::move(file);
    result.failure = std::move(what);
    return false;
}

// The cartridge's place is looked at before any work goes into it.
bool output_place_usable(const std::string& output, MakeResult& result)
{
    std::error_code error;
    if (fs::is_directory(output, error)) return fail(result, output, "cannot be written: it is a folder");
    const fs::path folder = fs::path(output).parent_path();
    if (folder.empty() || fs::is_directory(folder, error)) return true;
    return fail(result, output, "cannot be written: its folder " + folder.string() + " does not exist");
}

bool make_work_folder(const std::string& folder, MakeResult& result)
{
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        return fail(result, folder, "cannot be the work folder: a file of that name is in the way");
    fs::create_directories(folder, error);
    if (error) return fail(result, folder, "cannot create the work folder: " + system_reason(error.value()));
    return true;
}

// An earlier make of a longer stretch left pictures past this series' end;
// they would only mislead a rebuild.
void remove_stale_pictures(const MakeSettings& settings, int first_stale)
{
    std::error_code ignored;
    for (int n = first_stale; n < most_pictures; ++n) {
        const bool s02 = fs::remove(series_file(settings.work_folder, settings.base_name, n, ".s02"), ignored);
        const bool bmp = fs::remove(series_file(settings.work_folder, settings.base_name, n, ".bmp"), ignored);
        if (!s02 && !bmp) return;
    }
}

// sound.wav at the engine's rate, as long as the build will read, silent
// through the lead-in; silence when the video has no sound.
bool write_sound_wav(const MakeSettings& settings, const MediaFunctions& media, double clip_seconds, MakeResult& result,
                     MakeReporter& reporter)
{
    const auto count = static_cast<std::size_t>(std::ceil((clip_seconds + read_ahead_seconds) * stream_bytes_per_second));
    const auto lead_in = std::min(count, static_cast<std::size_t>(std::lround(result.series.lead_in /
                                                                               settings.pictures.rate * engine_sample_rate)));
    SoundTrack track;
    if (std::string error = media.read_sound_track(settings.video_path, settings.pictures.start,
                                             static_cast<double>(count - lead_in) / engine_sample_rate,
                                             engine_sample_rate, track);
        !error.empty())
        return fail(result, settings.video_path, error);
    track.samples.insert(track.samples.begin(), lead_in, 0.0f);
    result.sound_present = track.present;
    if (!track.present) reporter.note(settings.video_path, "has no sound; the cartridge plays silence");
    if (track.skipped_packets > 0)
        reporter.note(settings.video_path, std::to_string(track.skipped_packets) +
                                               " pieces of its sound could not be decoded and were skipped");
    const std::vector<std::uint8_t> image = mono_wav_image(to_pcm16(track.samples, count), engine_sample_rate);
    const std::string path = settings.work_folder + "/sound.wav";
    if (std::string message = save_whole_file(reelcart_file_messages, path, image.data(), image.size()); !message.empty())
        return fail(result, path, "cannot be written (" + message + ")");
    return true;
}

// sound.bin and psgtable.bin from sound.wav, in the work folder; the stream
// and the table also come back for the build.
bool convert_sound(const MakeSettings& settings, MakeResult& result, MakeReporter& reporter, ConversionReport& report)
{
    ProgressSink& progress = reporter.stage("sound");
    KeptMessage message;
    ConversionOptions how;
    how.quality_search = !settings.exact_sound;
    how.replace_outputs_together = true;
    how.table_folder = settings.work_folder;
    how.keep_outputs = true;
    if (run_conversion_with_options(settings.work_folder + "/sound.wav", progress, message, how, report)) return true;
    if (report.cancelled) {
        result.cancelled = true;
        return false;
    }
    const FileProblem problem = file_problem(std::nullopt, report.fault);
    return fail(result, problem.file, problem.what);
}

// Every size of the type, smallest first: the 8 KB mappers reach 16 Mbit,
// ASCII16 32.
std::vector<int> sizes_of(RomType type)
{
    if (type == RomType::k16) return {1, 2, 4, 8, 16, 32};
    return {1, 2, 4, 8, 16};
}

// The sizes to build at, in order, until one holds the whole clip: the one
// the user chose; else the largest first, which tells how much the clip
// needs, then the smallest size that holds that.
std::vector<int> sizes_after(const MakeSettings& settings, const std::vector<int>& tried, const BuildOutcome& last)
{
    const std::vector<int> sizes = sizes_of(settings.build.type);
    // The builder makes an 8 KB type 16 Mbit at most, whatever was asked.
    if (settings.mbit_given)
        return tried.empty() ? std::vector<int>{std::min(settings.build.mbit, sizes.back())} : std::vector<int>{};
    if (tried.empty()) return {sizes.back()};
    if (!last.fits || tried.size() > 1) return {};
    for (const int size : sizes)
        if (size < tried.back() && last.used_bytes <= std::int64_t{size} * cartridge_layout::bytes_per_mbit)
            return {size};
    return {};
}

// The parameters of make's builds: the user's choices, read once, over the
// series just imported.
std::optional<BuildParameters> build_parameters(const MakeSettings& settings, const MakeResult& result,
                                                MakeResult& failure)
{
    BuildFormValues form = settings.build;
    form.picture_path = settings.base_name + "0000.s02";
    std::variant<BuildParameters, BuildOutcome> read = read_build_form(form);
    if (const auto* refused = std::get_if<BuildOutcome>(&read)) {
        fail(failure, settings.work_folder, refused->fault.message);
        return std::nullopt;
    }
    BuildParameters p = std::get<BuildParameters>(read);
    p.first_number = 0;
    p.last_number = result.series.pictures - 1;
    // The series' rate in whole pictures a second, as the rebuild line gives it.
    p.picture_rate = static_cast<double>(std::lround(settings.pictures.rate));
    return p;
}

bool build_cartridge(const MakeSettings& settings, const ConversionReport& sound, MakeResult& result,
                     MakeReporter& reporter)
{
    ProgressSink& progress = reporter.stage("building");
    progress.open_progress();
    std::optional<BuildParameters> parameters = build_parameters(settings, result, result);
    if (!parameters) {
        progress.close_progress();
        return false;
    }
    BuildParameters& p = *parameters;
    const BuildPlace place{settings.work_folder, result.series.images, &sound.stream, &sound.table};
    const auto built = [&](const BuildOutcome& outcome) {
        if (outcome.written()) return true;
        progress.close_progress();
        const FileProblem problem = build_failure(outcome.fault, std::nullopt, p.picture_path);
        fail(result, problem.file, problem.what);
        return false;
    };
    std::vector<int> tried;
    BuildOutcome outcome;
    for (std::vector<int> next = sizes_after(settings, tried, outcome); !next.empty();
         next = sizes_after(settings, tried, outcome)) {
        p.rom_mbit = next.front();
        tried.push_back(p.rom_mbit);
        outcome = build_rom(p, place);
        if (!built(outcome)) return false;
        if (progress.progress_tick(33.0 * static_cast<double>(tried.size())) == ProgressAnswer::cancel) {
            result.cancelled = true;
            progress.close_progress();
            return false;
        }
    }
    // The size is known; the paced choice fills it with the blocks that
    // bring the screen nearest the video at each moment.
    if (settings.paced_blocks) {
        p.block_choice = BlockChoice::paced;
        outcome = build_rom(p, place);
        if (!built(outcome)) return false;
    }
    result.build = outcome;
    progress.progress_tick(100.0);
    progress.close_progress();
    // The finished image takes the cartridge's name in one step, so that an
    // earlier cartridge of that name stays whole until then.
    const std::string built_rom = settings.work_folder + "/reelcart.rom";
    std::error_code error;
    fs::rename(built_rom, settings.output_path, error);
    if (error == std::errc::cross_device_link) {
        fs::copy_file(built_rom, settings.output_path + ".partial", fs::copy_options::overwrite_existing, error);
        if (!error) fs::rename(settings.output_path + ".partial", settings.output_path, error);
        if (!error) fs::remove(built_rom, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(settings.output_path + ".partial", ignored);
        return fail(result, settings.output_path, "cannot be written: " + system_reason(error.value()));
    }
    return true;
}

}  // namespace

MakeResult make_cartridge(const MakeSettings& settings, const MediaFunctions& media, MakeReporter& reporter)
{
    MakeResult result;
    if (!output_place_usable(settings.output_path, result) || !make_work_folder(settings.work_folder, result))
        return result;

    SeriesSettings pictures = settings.pictures;
    if (!settle_palette(settings, media, pictures, result, reporter)) return result;
    pictures.keep_images_up_to = kept_series_bytes;
    if (settings.lead_in)
        pictures.lead_in = [&form = settings.build, rate = pictures.rate](PictureSize size) {
            return lead_in_pictures(form, size.width / 8 * (size.height / 8), rate);
        };
    result.series = media.import_picture_series(settings.video_path, settings.work_folder, settings.base_name, pictures,
                                          reporter.stage("importing"));
    if (result.series.cancelled) {
        result.cancelled = true;
        return result;
    }
    if (!result.series.message.empty()) {
        fail(result, "", result.series.message);
        return result;
    }
    remove_stale_pictures(settings, result.series.pictures);
    if (result.series.skipped_frames > 0)
        reporter.note(settings.video_path, std::to_string(result.series.skipped_frames) +
                                               " frames could not be decoded and were skipped");
    if (result.series.cut_at_limit)
        reporter.note(settings.video_path,
                      "only its first " + std::to_string(result.series.pictures - result.series.lead_in) +
                          " pictures were taken: " + (result.series.lead_in > 0 ? "with the lead-in, " : "") +
                          "as many as a series can number");

    const double clip_seconds = result.series.pictures / settings.pictures.rate;
    if (!write_sound_wav(settings, media, clip_seconds, result, reporter)) return result;
    ConversionReport sound;
    if (!convert_sound(settings, result, reporter, sound)) return result;
    build_cartridge(settings, sound, result, reporter);
    result.series.images.clear();
    return result;
}
