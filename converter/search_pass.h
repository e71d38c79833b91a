#pragma once
// The two search passes over the whole signal. Both start from the start
// triple 0xDDD and report progress after every sample; each returns false
// when the progress sink asked to cancel (the pass stops at once).
//
// samples: the N signed samples followed by three more that the look-ahead
// of the last samples reads.
#include <cstdint>

#include "progress_sink.h"
#include "volume_model.h"
#include "volume_table.h"

// Pass 1 may use any triple (the 256 nearest to each sample); it counts each
// sample's triple into the histogram. Reports i / N x 50 percent after sample i.
bool search_pass_one(const VolumeModel& model, const std::int16_t* samples, std::int32_t n,
                     TripleHistogram& histogram, ProgressSink& progress);

// Pass 2 uses only the table's triples. It writes one stream byte per sample
// (the first table index of the triple) and the preview sample (the triple's
// level sum minus 32768, 16-bit little-endian) at preview_samples + 2i.
// Reports 50 + i / N x 50 percent after sample i.
bool search_pass_two(const VolumeModel& model, const VolumeTable& table,
                     const std::int16_t* samples, std::int32_t n, std::uint8_t* stream,
                     std::uint8_t* preview_samples, ProgressSink& progress);
