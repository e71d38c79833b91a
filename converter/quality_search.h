#pragma once
// The quality search (`trivox convert --quality`): the same stream and table
// formats as the exact search, chosen for what the cartridge really plays.
// The engine writes volumes A, B and C one after the other, so each sample
// period begins with a mix of the old and new triple (period_levels.h);
// the search aims at the input made ready for that (quality_target.h);
// the table is refined for the signal (table_refinement.h) and the stream
// found by a Viterbi search over the whole signal (trellis_search.h), which
// looks twice (mixed_state_feedback.h). The
// signal is read in passes (sample_source.h) and the stream handed on as it
// is found, so that an hour of sound takes no more memory than a minute. The
// exact search stays the default everywhere.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "progress_sink.h"
#include "sample_source.h"
#include "volume_table.h"
#include "volume_write_timing.h"

struct QualityConversion {
    std::vector<std::uint8_t> stream;    // one table index per sample
    VolumeTable table{};                 // psgtable.bin's 256 triples
    std::vector<std::int16_t> preview;   // what the cartridge sounds like, at the stream's rate
    double gain = 0;                     // heard level per unit of input sample (the exact search's is 1)
};

// samples: mono signed 16-bit, one per sample the engine plays, as
// normalise_samples gives them. Reports progress from 0 to 100 percent, and
// returns false (out then unspecified) when the sink answers cancel. The same
// samples always give the same bytes. delays: the write timing of the engine
// that will play the stream.
bool convert_for_quality(std::span<const std::int16_t> samples, ProgressSink& progress, QualityConversion& out,
                         VolumeWriteDelays delays = standard_write_delays);

// The same search over samples read in passes: two for the target's shape,
// one for the samples the table learns on and one for the final search.
// table and gain are set before take is first called; take is handed the
// stream in order, a stretch at a time, and may answer false to stop the
// search. False when stopped or cancelled;
// a source that failed to read is the caller's to tell.
bool search_for_quality(SampleSource& samples, ProgressSink& progress, VolumeTable& table, double& gain,
                        const std::function<bool(std::span<const std::uint8_t>)>& take,
                        VolumeWriteDelays delays = standard_write_delays);

// A heard level (0-65535) as a preview sample: minus 32768, rounded and
// held within 16 bits.
std::int16_t heard_preview_sample(double level);

// The preview samples of a stream through a table: the heard level in the
// middle of each sample period (heard_levels.h), minus 32768, rounded and
// held within 16 bits.
std::vector<std::int16_t> heard_preview(std::span<const std::uint8_t> stream, const VolumeTable& table,
                                        VolumeWriteDelays delays = standard_write_delays);
// The same, handed to take one by one.
void heard_preview(std::span<const std::uint8_t> stream, const VolumeTable& table,
                   const std::function<void(std::int16_t)>& take, VolumeWriteDelays delays = standard_write_delays);
