#pragma once
// The quality search's three outputs, written while the stream is found:
// the stream and its heard preview go to files beside their places a piece
// at a time, the table once it is known; only at the end are they put in
// place (all together, or one by one in the dialog's order), so that a
// failure or a cancel leaves every earlier file as it was.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "file_messages.h"
#include "file_pieces.h"
#include "heard_levels.h"
#include "output_names.h"
#include "volume_table.h"

class QualityOutputs {
public:
    // table: the search's, read once the stream begins. keep_stream: the
    // stream's bytes are also kept for the caller. delays: the write timing
    // the preview is heard with.
    QualityOutputs(const OutputNames& names, std::uint32_t sample_rate, std::size_t sample_count,
                   const VolumeTable& table, bool keep_stream, VolumeWriteDelays delays);

    // The search's next stretch of the stream; false once a file has failed.
    bool take(std::span<const std::uint8_t> stretch);
    // True once writing a file has failed (place() then says which).
    bool failed() const { return stream_.failed() || preview_.failed(); }

    struct Placed {
        std::string message;      // empty when all are in place, else the save's message
        std::string failed_path;  // the output that could not be saved
    };
    Placed place(const FileMessages& messages, bool together);

    const std::vector<std::uint8_t>& kept_stream() const { return kept_; }
    // psgtable.bin's bytes.
    std::vector<std::uint8_t> table_file() const;

private:
    OutputNames names_;
    const VolumeTable& table_;
    bool keep_;
    VolumeWriteDelays delays_;
    PieceWriter preview_;
    PieceWriter stream_;
    std::unique_ptr<HeardLevels> heard_;  // from the first stretch on
    std::vector<std::uint8_t> samples_;   // preview bytes of the last stretch
    std::vector<std::uint8_t> kept_;
};
