#include "period_levels.h"

#include "level_table.h"
#include "volume_write_timing.h"

PeriodLevels period_levels()
{
    constexpr double period = sample_period_tstates;
    constexpr double b_old = volume_b_delay / period;
    constexpr double c_old = volume_c_delay / period;
    PeriodLevels levels;
    for (int t = 0; t < triple_count; ++t) {
        const auto triple = static_cast<VolumeTriple>(t);
        const double a = level_table[static_cast<std::size_t>(volume_a(triple))];
        const double b = level_table[static_cast<std::size_t>(volume_b(triple))];
        const double c = level_table[static_cast<std::size_t>(volume_c(triple))];
        levels.carry[triple] = b * b_old + c * c_old;
        levels.steady[triple] = a + b * (1.0 - b_old) + c * (1.0 - c_old);
        levels.sum[triple] = a + b + c;
    }
    return levels;
}
