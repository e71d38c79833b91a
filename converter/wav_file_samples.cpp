#include "wav_file_samples.h"

#include <algorithm>
#include <limits>

namespace {

// read_wav looks for its marks in the first 1024 bytes and reads a few past
// them; a whole load follows the file with this many zeroed bytes, and the
// header is read from as many bytes, zeroed past the file's end, as a
// whole load has there.
constexpr std::int32_t whole_load_slack = 4096;
constexpr std::size_t header_window = 1024 + whole_load_slack;
constexpr std::int64_t size_limit = std::numeric_limits<std::int32_t>::max() - whole_load_slack;

}  // namespace

WavFileSamples::WavFileSamples(std::string path, WavReading reading, std::size_t piece_frames)
    : path_(std::move(path)), piece_frames_(std::max<std::size_t>(piece_frames, 1))
{
    PieceReader file(path_, size_limit);
    file_fault_ = file.fault();
    if (file_fault_ != FileError::none) return;
    std::vector<std::uint8_t> header(header_window, 0);
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(file.size(), header_window));
    if (file.read(header.data(), wanted) != wanted) {
        file_fault_ = FileError::read_error;
        return;
    }
    wav_ = read_wav(header.data(), static_cast<std::int32_t>(file.size()), reading);
}

std::size_t WavFileSamples::size() const { return static_cast<std::size_t>(wav_.sample_count); }

void WavFileSamples::restart()
{
    reader_.reset();
    left_ = 0;
    if (failed() || !wav_.message.empty()) return;
    reader_ = std::make_unique<PieceReader>(path_, size_limit);
    if (reader_->fault() != FileError::none) {
        file_fault_ = FileError::read_error;
        return;
    }
    // Up to the first sample.
    std::vector<std::uint8_t> skipped(static_cast<std::size_t>(wav_.data_start));
    if (reader_->read(skipped.data(), skipped.size()) != skipped.size()) {
        file_fault_ = FileError::read_error;
        return;
    }
    left_ = size();
}

std::size_t WavFileSamples::read(std::span<std::int16_t> into)
{
    const std::size_t frame_size = std::size_t{wav_.format.channels} * wav_.format.bits_per_sample / 8;
    std::size_t done = 0;
    while (!failed() && done < into.size() && left_ > 0) {
        const std::size_t frames = std::min({piece_frames_, into.size() - done, left_});
        bytes_.resize(frames * frame_size);
        if (reader_->read(bytes_.data(), bytes_.size()) != bytes_.size()) {
            file_fault_ = FileError::read_error;
            break;
        }
        normalise_samples(wav_.format, bytes_.data(), static_cast<std::int32_t>(frames), into.data() + done);
        done += frames;
        left_ -= frames;
    }
    return done;
}
