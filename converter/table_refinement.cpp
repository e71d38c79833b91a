#include "table_refinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr double top_level = 65535.0;

// The free triple whose level (by `level_of`) is nearest to value; ties
// go to the lower triple. Marks it taken.
template <class LevelOf>
VolumeTriple take_nearest(double value, std::array<bool, triple_count>& taken, LevelOf level_of)
{
    int best = -1;
    double best_distance = std::numeric_limits<double>::infinity();
    for (int t = 0; t < triple_count; ++t) {
        if (taken[static_cast<std::size_t>(t)]) continue;
        const double distance = std::fabs(value - level_of(static_cast<VolumeTriple>(t)));
        if (distance < best_distance) {
            best_distance = distance;
            best = t;
        }
    }
    taken[static_cast<std::size_t>(best)] = true;
    return static_cast<VolumeTriple>(best);
}

// What the triple before sample i keeps of the period (the silent triple
// before the first sample).
double carry_before(const PeriodLevels& levels, std::span<const VolumeTriple> entries,
                    std::span<const std::uint8_t> chosen, std::size_t i)
{
    return i == 0 ? levels.carry[silent_triple] : levels.carry[entries[chosen[i - 1]]];
}

// What the samples that use an entry ask of it: for each way it sounds
// (as the current triple, as the previous one, or as both), the number of
// samples and the sum of the level they want from that part of it.
struct EntryDemand {
    std::array<double, 3> count{};
    std::array<double, 3> wanted{};
    // The jumps in carry it makes with its neighbours (period_levels.h):
    // how many, and the sum of the neighbours' carries.
    double jumps = 0;
    double neighbour_carry = 0;
    double total() const { return count[0] + count[1] + count[2]; }
};
enum Part { steady_part = 0, carry_part = 1, sum_part = 2 };

}  // namespace

std::vector<VolumeTriple> initial_entries(const PeriodLevels& levels, std::span<const double> targets)
{
    std::vector<double> sorted(targets.begin(), targets.end());
    std::sort(sorted.begin(), sorted.end());
    const double low = sorted.empty() ? top_level / 2 : sorted.front();
    const double high = sorted.empty() ? top_level / 2 : sorted.back();
    std::array<bool, triple_count> taken{};
    std::vector<VolumeTriple> entries;
    for (int k = 0; k < table_entry_limit; ++k) {
        const double share = (k + 0.5) / table_entry_limit;
        const double even = low + (high - low) * share;
        const double spread = sorted.empty() ? even : sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size()))];
        entries.push_back(take_nearest(0.5 * (even + spread), taken,
                                       [&](VolumeTriple t) { return levels.sum[t]; }));
    }
    return entries;
}

double heard_error(const PeriodLevels& levels, std::span<const VolumeTriple> entries,
                   std::span<const double> targets, std::span<const std::uint8_t> chosen)
{
    double total = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const double carry = carry_before(levels, entries, chosen, i);
        const double error = targets[i] - levels.steady[entries[chosen[i]]] - carry;
        const double jump = carry - levels.carry[entries[chosen[i]]];
        total += error * error + levels.jump_weight * jump * jump;
    }
    return total;
}

std::vector<VolumeTriple> refine_entries(const PeriodLevels& levels, std::span<const VolumeTriple> entries,
                                         std::span<const double> targets, std::span<const std::uint8_t> chosen)
{
    const std::size_t count = entries.size();
    std::vector<EntryDemand> demand(count);
    // Where the error lies, by the steady level a new triple would need:
    // 256 bands of the level range, weighted by squared error.
    constexpr int bands = 256;
    std::array<double, bands> band_error{};
    std::array<double, bands> band_weighted_level{};
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const double target = targets[i];
        const std::uint8_t q = chosen[i];
        const double carry = carry_before(levels, entries, chosen, i);
        const double want_steady = target - carry;
        if (i > 0 && chosen[i - 1] == q) {
            demand[q].count[sum_part] += 1;
            demand[q].wanted[sum_part] += target;
        } else {
            demand[q].count[steady_part] += 1;
            demand[q].wanted[steady_part] += want_steady;
            if (i > 0) {
                const std::uint8_t p = chosen[i - 1];
                demand[p].count[carry_part] += 1;
                demand[p].wanted[carry_part] += target - levels.steady[entries[q]];
                demand[p].jumps += 1;
                demand[p].neighbour_carry += levels.carry[entries[q]];
            }
            demand[q].jumps += 1;
            demand[q].neighbour_carry += carry;
        }
        const double error = want_steady - levels.steady[entries[q]];
        const int band = std::clamp(static_cast<int>(want_steady / (top_level + 1) * bands), 0, bands - 1);
        band_error[static_cast<std::size_t>(band)] += error * error;
        band_weighted_level[static_cast<std::size_t>(band)] += error * error * want_steady;
    }

    // The busiest entries choose first, so that they get their best triple.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return demand[x].total() > demand[y].total(); });
    std::array<bool, triple_count> taken{};
    std::vector<VolumeTriple> refined(count);
    std::vector<std::size_t> unused;
    for (std::size_t k : order) {
        const EntryDemand& d = demand[k];
        if (d.total() == 0) {
            unused.push_back(k);
            continue;
        }
        // Squared error of each part, up to a constant: n x^2 - 2 x sum.
        int best = -1;
        double best_cost = std::numeric_limits<double>::infinity();
        for (int t = 0; t < triple_count; ++t) {
            if (taken[static_cast<std::size_t>(t)]) continue;
            const auto triple = static_cast<VolumeTriple>(t);
            const double parts[3] = {levels.steady[triple], levels.carry[triple], levels.sum[triple]};
            double cost = 0;
            for (std::size_t part = 0; part < 3; ++part) {
                cost += parts[part] * (d.count[part] * parts[part] - 2 * d.wanted[part]);
            }
            cost += levels.jump_weight * parts[carry_part] * (d.jumps * parts[carry_part] - 2 * d.neighbour_carry);
            if (cost < best_cost) {
                best_cost = cost;
                best = t;
            }
        }
        taken[static_cast<std::size_t>(best)] = true;
        refined[k] = static_cast<VolumeTriple>(best);
    }
    for (std::size_t k : unused) {
        const auto band = static_cast<std::size_t>(std::max_element(band_error.begin(), band_error.end()) - band_error.begin());
        const double level = band_error[band] > 0 ? band_weighted_level[band] / band_error[band]
                                                  : (static_cast<double>(band) + 0.5) * (top_level + 1) / bands;
        refined[k] = take_nearest(level, taken, [&](VolumeTriple t) { return levels.steady[t]; });
        band_error[band] = 0;
    }
    return refined;
}
