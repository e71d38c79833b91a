#pragma once
// A WAV file's samples, read a piece at a time (sample_source.h): its header
// as read_wav reads it, then the frames of its data chunk made mono 16-bit
// as normalise_samples makes them, the file opened again for every pass.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_messages.h"
#include "file_pieces.h"
#include "sample_source.h"
#include "wav_reader.h"

class WavFileSamples : public SampleSource {
public:
    // Opens path and reads its header. A file whose length with a whole
    // load's slack would not fit 32 bits is refused as too large, as a whole
    // load refuses it.
    WavFileSamples(std::string path, WavReading reading, std::size_t piece_frames = 8192);

    // none once the header has been read; else why the file could not be
    // opened or read (a pass that fails later sets it too).
    FileError file_fault() const { return file_fault_; }
    // The header as read; its message says why the WAV was refused.
    const WavContents& contents() const { return wav_; }

    std::size_t size() const override;
    void restart() override;
    std::size_t read(std::span<std::int16_t> into) override;
    bool failed() const override { return file_fault_ != FileError::none; }

private:
    std::string path_;
    WavContents wav_;
    std::size_t piece_frames_;
    std::unique_ptr<PieceReader> reader_;
    std::size_t left_ = 0;  // frames still to read in this pass
    std::vector<std::uint8_t> bytes_;
    FileError file_fault_ = FileError::none;
};
