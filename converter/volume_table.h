#pragma once
// The 256 triples the stream's bytes index: the triples the first pass used
// most, by decreasing count, equal counts by increasing triple value.
#include <array>
#include <cstdint>

#include "volume_triple.h"

using TripleHistogram = std::array<std::uint32_t, triple_count>;

inline constexpr int volume_table_size = 256;
using VolumeTable = std::array<VolumeTriple, volume_table_size>;

// Picks the table and leaves the histogram spent. When fewer than 256 triples
// were used, the remaining entries repeat the last one picked; with nothing
// counted at all (no samples) every entry is the start triple 0xDDD.
VolumeTable select_volume_table(TripleHistogram& histogram);

// "psgtable.bin": three 256-byte planes, volumes A, then B, then C.
inline constexpr int volume_table_file_size = 3 * volume_table_size;
void write_volume_table_planes(const VolumeTable& table, std::uint8_t* planes);
