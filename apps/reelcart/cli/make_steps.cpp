#include "make_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <variant>

#include "build_messages.h"
#include "cartridge_layout.h"
#include "cartridge_sizes.h"
#include "command_messages.h"
#include "file_failure_recorder.h"
#include "file_messages.h"
#include "kept_message.h"
#include "make_palette.h"
#include "paced_frame_loop.h"
#include "rom_type.h"
#include "run_build.h"
#include "run_conversion.h"
#include "engine_sample_clock.h"
#include "mono_wav.h"
#include "pcm16.h"
#include "timed_samples.h"
#include "whole_file.h"

namespace fs = std::filesystem;

namespace {

// The sound is made as long as the builder takes it (stream_bytes_per_second
// of clip time), plus the 0.2 s it reads ahead at the end.
constexpr double read_ahead_seconds = 0.25;
// The video's sound is read at four times the engine's rate, then taken at
// the engine's own moments below the stream's Nyquist frequency.
constexpr int source_sound_rate = 4 * engine_sample_rate;
constexpr double sound_cutoff_hz = 3400.0;
// The builds take the series from memory up to this size (half a minute or
// so of full-screen pictures at 20 a second), else from the work folder's
// files.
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

// Stream bytes the builds take for a clip of that length.
std::size_t sound_count(double clip_seconds)
{
    return static_cast<std::size_t>(std::ceil((clip_seconds + read_ahead_seconds) * stream_bytes_per_second));
}

// sound.wav, one sample for each the engine sends, each taken from the
// video's sound at the moment it is heard (silent through the lead-in);
// silence when the video has no sound.
bool write_sound_wav(const MakeSettings& settings, const MediaFunctions& media, const SampleClock& clock,
                     MakeResult& result, MakeReporter& reporter)
{
    const double lead_in_seconds = result.series.lead_in / settings.pictures.rate;
    // The clock counts the clip's seconds, 60 ticks of a 60 Hz frame each.
    const double period = static_cast<double>(sample_period_tstates) / (60.0 * static_cast<double>(frame_tstates_60hz));
    std::vector<double> times = heard_moments(clock.seconds, period);
    for (double& t : times) t -= lead_in_seconds;
    const double length = std::max(0.0, times.empty() ? 0.0 : times.back() + 0.1);
    SoundTrack track;
    if (std::string error = media.read_sound_track(settings.video_path, settings.pictures.start, length,
                                                   source_sound_rate, track);
        !error.empty())
        return fail(result, settings.video_path, error);
    result.sound_present = track.present;
    if (!track.present) reporter.note(settings.video_path, "has no sound; the cartridge plays silence");
    if (track.skipped_packets > 0)
        reporter.note(settings.video_path, std::to_string(track.skipped_packets) +
                                               " pieces of its sound could not be decoded and were skipped");
    const std::vector<float> heard = samples_at_times(track.samples, source_sound_rate, times, sound_cutoff_hz);
    const std::vector<std::uint8_t> image = mono_wav_image(to_pcm16(heard, times.size()), engine_sample_rate);
    const std::string path = settings.work_folder + "/sound.wav";
    if (std::string message = save_whole_file(reelcart_file_messages, path, image.data(), image.size()); !message.empty())
        return fail(result, path, "cannot be written (" + message + ")");
    return true;
}

// sound.bin and psgtable.bin from sound.wav, in the work folder, for the
// engine of records p; the stream and the table also come back for the build.
bool convert_sound(const MakeSettings& settings, const BuildParameters& p, MakeResult& result, MakeReporter& reporter,
                   ConversionReport& report)
{
    ProgressSink& progress = reporter.stage("sound");
    KeptMessage message;
    ConversionOptions how;
    how.quality_search = !settings.exact_sound;
    how.engine = engine_for(p.block_choice);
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

// The build's fault, named in the work folder.
bool build_failed(const BuildOutcome& outcome, const BuildParameters& p, MakeResult& result)
{
    const FileProblem problem = build_failure(outcome.fault, std::nullopt, p.picture_path);
    return fail(result, problem.file, problem.what);
}

// The cartridge's size and records, chosen with a silent stream of the
// sound's length (the records depend on that length alone): the records
// built at the largest size tell what the clip needs, then the smallest
// size that holds that is built. The paced choice is sized by its own need,
// since it takes the blocks worth a redraw and no more. Leaves that
// cartridge in the work folder; nothing when it failed.
std::optional<BuildParameters> choose_records(const MakeSettings& settings, std::size_t sound_bytes,
                                              MakeResult& result, MakeReporter& reporter)
{
    ProgressSink& progress = reporter.stage("building");
    progress.open_progress();
    std::optional<BuildParameters> parameters = build_parameters(settings, result, result);
    if (!parameters) {
        progress.close_progress();
        return std::nullopt;
    }
    BuildParameters& p = *parameters;
    const std::vector<std::uint8_t> silence(sound_bytes, 0);
    const std::vector<std::uint8_t> table(cartridge_layout::volume_table_length, 0);
    const BuildPlace place{settings.work_folder, result.series.images, &silence, &table};
    if (settings.paced_blocks) p.block_choice = BlockChoice::paced;
    CartridgeSizing sizing(settings.build.type,
                           settings.mbit_given ? std::optional<int>(settings.build.mbit) : std::nullopt);
    int builds = 0;
    for (std::optional<int> size = sizing.next(); size; size = sizing.next()) {
        p.rom_mbit = *size;
        const BuildOutcome outcome = build_rom(p, place);
        if (!outcome.written()) {
            progress.close_progress();
            build_failed(outcome, p, result);
            return std::nullopt;
        }
        sizing.built(*size, outcome);
        if (progress.progress_tick(std::min(33.0 * ++builds, 99.0)) == ProgressAnswer::cancel) {
            result.cancelled = true;
            progress.close_progress();
            return std::nullopt;
        }
    }
    progress.progress_tick(100.0);
    progress.close_progress();
    return p;
}

// The cartridge with its sound, under the output's name.
bool build_cartridge(const MakeSettings& settings, const BuildParameters& p, const ConversionReport& sound,
                     MakeResult& result)
{
    const BuildPlace place{settings.work_folder, result.series.images, &sound.stream, &sound.table};
    result.build = build_rom(p, place);
    if (!result.build.written()) return build_failed(result.build, p, result);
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

// When the engine playing those records sends each sample.
bool time_the_samples(const MakeSettings& settings, const BuildParameters& p, std::size_t count, SampleClock& clock,
                      MakeResult& result)
{
    const std::string rom_path = settings.work_folder + "/reelcart.rom";
    BlockPool pool;
    const LoadedFile file = load_whole_file(pool, reelcart_file_messages, rom_path, 0);
    if (!file.message.empty()) {
        const FileProblem problem = file_problem(std::nullopt, load_fault(reelcart_file_messages, file, rom_path));
        return fail(result, problem.file, problem.what);
    }
    clock = engine_sample_clock({file.block, file.block + file.length}, p.rom_type, count);
    if (!clock.problem.empty()) return fail(result, rom_path, clock.problem);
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
            return lead_in_pictures(form, size.width / 8, size.height / 8, rate);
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

    const std::size_t count = sound_count(result.series.pictures / settings.pictures.rate);
    const std::optional<BuildParameters> p = choose_records(settings, count, result, reporter);
    SampleClock clock;
    if (!p || !time_the_samples(settings, *p, count, clock, result)) return result;
    if (!write_sound_wav(settings, media, clock, result, reporter)) return result;
    ConversionReport sound;
    if (!convert_sound(settings, *p, result, reporter, sound)) return result;
    build_cartridge(settings, *p, sound, result);
    result.series.images.clear();
    return result;
}
