/*
 * Sends each stretch of the stream two ways: its bytes straight to one staged file, and through
 * HeardLevels as 16-bit samples to another. The constructor writes the preview's header, take()
 * then needs the stretches in stream order, and place() comes last, as it draws out the remaining
 * heard levels and finishes both writers before any file is moved.
 */
#include "quality_outputs.h"

#include "file_system.h"
#include "files_together.h"
#include "mono_wav.h"
#include "quality_search.h"
#include "whole_file.h"

QualityOutputs::QualityOutputs(const OutputNames& names, std::uint32_t sample_rate, std::size_t sample_count,
                               const VolumeTable& table, bool keep_stream, VolumeWriteDelays delays)
    : names_(names), table_(table), keep_(keep_stream), delays_(delays), preview_(staged_path(names.preview)),
      stream_(staged_path(names.stream))
{
    // The header goes out ahead of the samples, so sample_count must already be the stream's final
    // length.
    std::uint8_t header[mono_wav_header_size];
    write_mono_wav_header(header, sample_rate, static_cast<std::int32_t>(sample_count));
    preview_.write(header);
}

bool QualityOutputs::take(std::span<const std::uint8_t> stretch)
{
    // Waits for the first stretch because table_ refers to the caller's table, which
    // search_for_quality fills just before that.
    if (!heard_) {
        heard_ = std::make_unique<HeardLevels>(
            table_,
            [this](double level) {
                const auto bits = static_cast<std::uint16_t>(heard_preview_sample(level));
                // Low byte first, as WAV wants: level 33068 is sample 300, bytes 0x2C then 0x01.
                samples_.push_back(static_cast<std::uint8_t>(bits & 0xFF));
                samples_.push_back(static_cast<std::uint8_t>(bits >> 8));
            },
            engine_heard_band, delays_);
    }
    for (std::uint8_t index : stretch) heard_->add(index);
    stream_.write(stretch);
    preview_.write(samples_);
    samples_.clear();
    if (keep_) kept_.insert(kept_.end(), stretch.begin(), stretch.end());
    return !failed();
}

std::vector<std::uint8_t> QualityOutputs::table_file() const
{
    std::vector<std::uint8_t> planes(volume_table_file_size);
    write_volume_table_planes(table_, planes.data());
    return planes;
}

QualityOutputs::Placed QualityOutputs::place(const FileMessages& messages, bool together)
{
    // With an empty stream take() may never have run, and finish() needs heard_.
    if (!heard_) take({});
    heard_->finish();
    preview_.write(samples_);
    samples_.clear();
    const std::string paths[] = {names_.preview, names_.stream, names_.table};
    FileSystem& files = current_file_system();
    const auto failure = [&](std::size_t index) {
        for (const std::string& path : paths) files.remove(staged_path(path));
        return Placed{std::string(messages.cannot_create), paths[index]};
    };
    const std::vector<std::uint8_t> planes = table_file();
    // In the order of paths, so that k names the output that failed.
    const bool written[] = {
        preview_.finish(), stream_.finish(),
        save_whole_file(messages, staged_path(names_.table), planes.data(), planes.size()).empty()};
    if (together) {
        for (std::size_t k = 0; k < std::size(paths); ++k)
            if (!written[k]) return failure(k);
        const SaveTogetherResult placed = place_staged_files_together(messages, paths);
        if (placed.message.empty()) return {};
        return {placed.message, paths[placed.failed]};
    }
    // In the dialog's order, each in place at once; the first failure stops.
    for (std::size_t k = 0; k < std::size(paths); ++k) {
        // If the stream fails here, the preview is already in place and stays: failure() removes
        // staged files only.
        if (!written[k] || !place_staged_files_together(messages, std::span(paths).subspan(k, 1)).message.empty())
            return failure(k);
    }
    return {};
}
