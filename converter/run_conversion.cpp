#include "run_conversion.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "block_pool.h"
#include "conversion_texts.h"
#include "file_messages.h"
#include "files_together.h"
#include "output_names.h"
#include "mono_wav.h"
#include "quality_outputs.h"
#include "quality_search.h"
#include "resampled_samples.h"
#include "sample_source.h"
#include "search_pass.h"
#include "volume_model.h"
#include "volume_table.h"
#include "wav_file_samples.h"
#include "wav_reader.h"
#include "whole_file.h"

namespace {

// The converter's process-wide state: its block pool and the busy flag.
BlockPool conversion_pool;
bool busy = false;

constexpr std::int32_t wav_slack = 4096;
constexpr std::size_t buffer_slack = 65536;
// The look-ahead of the last samples reads three samples past the end.
constexpr std::int32_t lookahead_past_end = 3;

struct Buffers {
    std::int16_t* samples = nullptr;  // MonoSamples
    std::uint8_t* stream = nullptr;
    std::uint8_t* preview = nullptr;  // the whole "_test.wav" file
};

bool allocate_buffers(std::int32_t n, Buffers& buffers)
{
    const auto count = static_cast<std::size_t>(n);
    std::uint8_t* samples = conversion_pool.pool_allocate(2 * count + buffer_slack);
    if (samples == nullptr) return false;
    buffers.samples = reinterpret_cast<std::int16_t*>(samples);
    buffers.stream = conversion_pool.pool_allocate(count + buffer_slack);
    if (buffers.stream == nullptr) return false;
    buffers.preview = conversion_pool.pool_allocate(2 * count + buffer_slack);
    return buffers.preview != nullptr;
}

// The samples past the end, which only the last three samples' look-ahead
// reads, hold the last sample: the signal is taken to stay where it ends.
void extend_past_end(std::int16_t* samples, std::int32_t n)
{
    const std::int16_t last = n > 0 ? samples[n - 1] : 0;
    for (std::int32_t k = 0; k < lookahead_past_end; ++k) samples[n + k] = last;
}

// In the dialog's order, each in place at once; the first failure stops.
std::string write_one_by_one(const OutputNames& names, const Buffers& buffers, std::size_t count,
                             const VolumeTable& table, bool keep, ConversionReport& report)
{
    std::string message = save_whole_file(trivox_file_messages, names.preview, buffers.preview,
                                          mono_wav_header_size + 2 * count);
    if (!message.empty()) {
        report.failed_output = names.preview;
        return message;
    }
    message = save_whole_file(trivox_file_messages, names.stream, buffers.stream, count);
    if (!message.empty()) {
        report.failed_output = names.stream;
        return message;
    }
    if (keep) report.stream.assign(buffers.stream, buffers.stream + count);
    // The stream is on disk; its buffer now carries the table's planes.
    write_volume_table_planes(table, buffers.stream);
    message = save_whole_file(trivox_file_messages, names.table, buffers.stream, volume_table_file_size);
    if (!message.empty()) report.failed_output = names.table;
    else if (keep) report.table.assign(buffers.stream, buffers.stream + volume_table_file_size);
    return message;
}

std::string write_together(const OutputNames& names, const Buffers& buffers, std::size_t count,
                           const VolumeTable& table, bool keep, ConversionReport& report)
{
    std::uint8_t planes[volume_table_file_size];
    write_volume_table_planes(table, planes);
    const FileToSave files[] = {
        {names.preview, buffers.preview, mono_wav_header_size + 2 * count},
        {names.stream, buffers.stream, count},
        {names.table, planes, volume_table_file_size},
    };
    SaveTogetherResult saved = save_whole_files_together(trivox_file_messages, files);
    if (!saved.message.empty()) {
        report.failed_output = files[saved.failed].path;
    } else if (keep) {
        report.stream.assign(buffers.stream, buffers.stream + count);
        report.table.assign(planes, planes + volume_table_file_size);
    }
    return std::move(saved.message);
}

// The exact search: both passes, straight into the buffers.
bool exact_search(std::int32_t n, const Buffers& buffers, ProgressSink& progress, VolumeTable& table)
{
    const VolumeModel& model = build_model_tables();
    TripleHistogram histogram{};
    if (!search_pass_one(model, buffers.samples, n, histogram, progress)) return false;
    table = select_volume_table(histogram);
    return search_pass_two(model, table, buffers.samples, n, buffers.stream,
                           buffers.preview + mono_wav_header_size, progress);
}

// Runs the exact search and writes the outputs. False when cancelled (nothing is
// written then); otherwise message holds the first save failure, or nothing.
bool search_and_write(const std::string& path, const WavContents& wav, const Buffers& buffers,
                      ProgressSink& progress, const ConversionOptions& options, ConversionReport& report,
                      std::string& message)
{
    const std::int32_t n = wav.sample_count;
    progress.open_progress();
    busy = true;
    VolumeTable table{};
    if (!exact_search(n, buffers, progress, table)) return false;

    report.outputs = output_names(path, options.table_folder);
    const auto count = static_cast<std::size_t>(n);
    const bool keep = options.keep_outputs;
    message = options.replace_outputs_together ? write_together(report.outputs, buffers, count, table, keep, report)
                                               : write_one_by_one(report.outputs, buffers, count, table, keep, report);
    if (!message.empty()) report.fault = file_fault(trivox_file_messages, FileError::cannot_create, report.failed_output);
    return true;
}

// Closes the progress window, frees the command's memory and shows the one
// closing message; true when it was "終了しました".
bool end_command(std::string message, ProgressSink& progress, MessageSink& messages)
{
    if (busy) progress.close_progress();
    conversion_pool.pool_release_all();
    if (message.empty()) message = finished_message;
    messages.show_message(message, MessageIcon::none);
    busy = false;
    return message == finished_message;
}

bool end_cancelled(ProgressSink& progress, MessageSink& messages, ConversionReport& report)
{
    report.cancelled = true;
    // Cancelled: nothing has been written.
    progress.close_progress();
    conversion_pool.pool_release_all();
    messages.show_message(cancelled_message, MessageIcon::none);
    busy = false;
    return false;
}

// The quality search reads the WAV a piece at a time, a pass for each of
// its stages, and writes the stream and its preview as it finds them, so
// that its memory stays bounded whatever the length (a resampled input is
// resampled anew in each pass).
bool quality_conversion(const std::string& path, ProgressSink& progress, MessageSink& messages,
                        const ConversionOptions& options, ConversionReport& report)
{
    WavFileSamples file(path, options.wav_reading);
    const auto file_failed = [&](FileError error) {
        report.fault = file_fault(trivox_file_messages, error, path);
        return end_command(report.fault.message, progress, messages);
    };
    if (file.file_fault() != FileError::none) return file_failed(file.file_fault());
    const WavContents& wav = file.contents();
    report.wav = wav;
    if (!wav.message.empty()) return end_command(std::string(wav.message), progress, messages);
    if (options.wav_read) options.wav_read(wav);

    WavContents used = wav;
    const bool resampling = options.open_resampler && wav.format.sample_rate != options.resample_rate;
    std::optional<ResampledSamples> resampled;
    if (resampling) {
        resampled.emplace(file, [&] { return options.open_resampler(wav.format.sample_rate); });
        if (file.failed()) return file_failed(file.file_fault());
        used.sample_count = static_cast<std::int32_t>(resampled->size());
        used.format.sample_rate = options.resample_rate;
    }
    SampleSource& source = resampling ? static_cast<SampleSource&>(*resampled) : file;
    report.searched = used;

    progress.open_progress();
    busy = true;
    report.outputs = output_names(path, options.table_folder);
    VolumeTable table{};
    const VolumeWriteDelays delays = write_delays(options.engine);
    QualityOutputs outputs(report.outputs, used.format.sample_rate, source.size(), table, options.keep_outputs,
                           delays);
    const auto take = [&](std::span<const std::uint8_t> stretch) { return outputs.take(stretch) && !source.failed(); };
    const bool searched = search_for_quality(source, progress, table, report.quality_gain, take, delays);
    if (source.failed()) return file_failed(FileError::read_error);
    if (!searched && !outputs.failed()) return end_cancelled(progress, messages, report);

    const QualityOutputs::Placed placed = outputs.place(trivox_file_messages, options.replace_outputs_together);
    if (!placed.message.empty()) {
        report.failed_output = placed.failed_path;
        report.fault = file_fault(trivox_file_messages, FileError::cannot_create, report.failed_output);
    } else if (options.keep_outputs) {
        report.stream = outputs.kept_stream();
        report.table = outputs.table_file();
    }
    return end_command(placed.message, progress, messages);
}

}  // namespace

bool conversion_busy() { return busy; }

bool run_conversion(std::string_view path_text, ProgressSink& progress, MessageSink& messages)
{
    ConversionReport report;
    return run_conversion_with_options(path_text, progress, messages, ConversionOptions{}, report);
}

bool run_conversion_with_options(std::string_view path_text, ProgressSink& progress, MessageSink& messages,
                                 const ConversionOptions& options, ConversionReport& report)
{
    if (busy) return false;
    const std::string path(trim_path_text(path_text));
    if (!has_wav_suffix(path)) {
        messages.show_message(not_a_wave_path_message, MessageIcon::warning);
        return false;
    }

    if (options.quality_search) return quality_conversion(path, progress, messages, options, report);

    const LoadedFile file = load_whole_file(conversion_pool, trivox_file_messages, path, wav_slack);
    if (!file.message.empty()) {
        report.fault = load_fault(trivox_file_messages, file, path);
        return end_command(file.message, progress, messages);
    }
    const WavContents wav = read_wav(file.block, file.length, options.wav_reading);
    report.wav = wav;
    if (!wav.message.empty()) return end_command(std::string(wav.message), progress, messages);
    if (options.wav_read) options.wav_read(wav);

    // The samples at the rate the search takes: the file's own, or resampled.
    WavContents used = wav;
    std::vector<std::int16_t> resampled;
    const bool resampling = options.open_resampler && wav.format.sample_rate != options.resample_rate;
    if (resampling) {
        std::vector<std::int16_t> original(static_cast<std::size_t>(wav.sample_count));
        normalise_samples(wav.format, file.block + wav.data_start, wav.sample_count, original.data());
        // Whole, in one piece.
        const std::unique_ptr<PcmResampler> resampler = options.open_resampler(wav.format.sample_rate);
        if (resampler && !original.empty()) {
            resampler->resample(original, resampled);
            resampler->finish(resampled);
        }
        used.sample_count = static_cast<std::int32_t>(resampled.size());
        used.format.sample_rate = options.resample_rate;
    }
    report.searched = used;

    Buffers buffers;
    if (!allocate_buffers(used.sample_count, buffers)) {
        conversion_pool.pool_release_all();
        report.fault = file_fault(trivox_file_messages, FileError::no_memory, path);
        messages.show_message(trivox_file_messages.no_memory, MessageIcon::none);
        return false;
    }
    write_mono_wav_header(buffers.preview, used.format.sample_rate, used.sample_count);
    if (resampling)
        std::copy(resampled.begin(), resampled.end(), buffers.samples);
    else
        normalise_samples(wav.format, file.block + wav.data_start, wav.sample_count, buffers.samples);
    extend_past_end(buffers.samples, used.sample_count);

    std::string message;
    if (!search_and_write(path, used, buffers, progress, options, report, message))
        return end_cancelled(progress, messages, report);
    return end_command(message, progress, messages);
}
