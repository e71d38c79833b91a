#include "period_levels.h"

#include "heard_band.h"
#include "level_table.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The first moment about the period's middle of a level held from the
// period's start for `length` T-states, per unit of level, in periods^2.
constexpr double held_moment(double length)
{
    const double period = sample_period_tstates;
    return (length * length / 2 - period / 2 * length) / (period * period);
}

// The error is not quite white, and the dipole not the whole pulse; but the
// quality search's last pass makes up for half of what the mixed states
// really sound like (mixed_state_feedback.h), and with that, recorded music
// comes out best with the jumps weighted as this estimate says (0.2 to 0.5
// dB over half as much again, which speech would take).
constexpr double in_practice = 1.0;

double jump_weight(VolumeWriteDelays delays)
{
    constexpr double period = sample_period_tstates;
    // Moment and carry per unit of level change in B and in C.
    const double moment[2] = {-held_moment(delays.b), -held_moment(delays.c)};
    const double carry[2] = {delays.b / period, delays.c / period};
    const double share = (moment[0] * carry[0] + moment[1] * carry[1]) / (carry[0] * carry[0] + carry[1] * carry[1]);
    // A dipole of moment m (in periods^2 x level) against a mean error e,
    // both white over the band up to f: m^2 (2 pi f T)^2 / 3 against e^2.
    const double band = 2 * pi * engine_heard_band.cutoff_hz / engine_samples_per_second;
    return in_practice * share * share * band * band / 3;
}

}  // namespace

PeriodLevels period_levels(VolumeWriteDelays delays)
{
    constexpr double period = sample_period_tstates;
    const double b_old = delays.b / period;
    const double c_old = delays.c / period;
    PeriodLevels levels;
    levels.delays = delays;
    for (int t = 0; t < triple_count; ++t) {
        const auto triple = static_cast<VolumeTriple>(t);
        const double a = level_table[static_cast<std::size_t>(volume_a(triple))];
        const double b = level_table[static_cast<std::size_t>(volume_b(triple))];
        const double c = level_table[static_cast<std::size_t>(volume_c(triple))];
        levels.carry[triple] = b * b_old + c * c_old;
        levels.steady[triple] = a + b * (1.0 - b_old) + c * (1.0 - c_old);
        levels.sum[triple] = a + b + c;
    }
    levels.jump_weight = jump_weight(delays);
    return levels;
}
