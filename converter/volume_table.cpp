#include "volume_table.h"

VolumeTable select_volume_table(TripleHistogram& histogram)
{
    VolumeTable table{};
    VolumeTriple remembered = start_triple;
    for (auto& entry : table) {
        std::uint32_t most = 0;
        for (int t = 0; t < triple_count; ++t) {
            if (histogram[static_cast<std::size_t>(t)] > most) {
                most = histogram[static_cast<std::size_t>(t)];
                remembered = static_cast<VolumeTriple>(t);
            }
        }
        entry = remembered;
        histogram[remembered] = 0;
    }
    return table;
}

void write_volume_table_planes(const VolumeTable& table, std::uint8_t* planes)
{
    for (std::size_t k = 0; k < table.size(); ++k) {
        planes[k] = static_cast<std::uint8_t>(volume_a(table[k]));
        planes[volume_table_size + k] = static_cast<std::uint8_t>(volume_b(table[k]));
        planes[2 * volume_table_size + k] = static_cast<std::uint8_t>(volume_c(table[k]));
    }
}
