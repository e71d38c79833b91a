#include "heard_sound.h"

#include <algorithm>
#include <cmath>

#include "level_table.h"

namespace {

// A Kaiser window of this shape keeps the low-pass's stop band some 80 dB
// down; at the reach of 46 cutoff periods its transition (some 190 Hz either
// side of a 3.4 kHz cutoff) ends below the engine's Nyquist frequency.
constexpr double kaiser_beta = 8.0;
constexpr int kernel_steps_per_bin = 32;

double bessel_i0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

constexpr double pi = 3.14159265358979323846;

std::size_t ring_position(std::int64_t bin, std::size_t size)
{
    const auto n = static_cast<std::int64_t>(size);
    return static_cast<std::size_t>(((bin % n) + n) % n);
}

}  // namespace

HeardLowPass::HeardLowPass(const HeardBand& band)
{
    reach_ = band.reach_periods / band.cutoff_hz * band.clock_hz;
    step_ = band.bin_tstates / kernel_steps_per_bin;
    const auto steps = static_cast<std::size_t>(std::ceil(reach_ / step_)) + 2;
    table_.resize(steps);
    const double fc = band.cutoff_hz / band.clock_hz;  // cycles per T-state
    for (std::size_t k = 0; k < steps; ++k) {
        const double t = static_cast<double>(k) * step_;
        const double x = 2 * pi * fc * t;
        const double sinc = k == 0 ? 1.0 : std::sin(x) / x;
        const double u = std::min(t / reach_, 1.0);
        const double window = bessel_i0(kaiser_beta * std::sqrt(1 - u * u)) / bessel_i0(kaiser_beta);
        table_[k] = t >= reach_ ? 0.0 : 2 * fc * sinc * window;
    }
}

double HeardLowPass::weight(double distance) const
{
    const double at = std::fabs(distance) / step_;
    const auto k = static_cast<std::size_t>(at);
    if (k + 1 >= table_.size()) return 0;
    return table_[k] + (table_[k + 1] - table_[k]) * (at - static_cast<double>(k));
}

HeardStaircase::HeardStaircase(const HeardBand& band, double initial_level)
    : band_(band), low_pass_(band), level_(initial_level)
{
    // The moments still to be read reach back twice the reach from the last
    // step given; one reach more lets the next step come that far ahead.
    const auto ring = static_cast<std::size_t>(std::ceil(3 * reach() / band.bin_tstates)) + 4;
    bins_.assign(ring, 0);
    // Before clock 0 the staircase has always held its initial level.
    first_bin_ = -static_cast<std::int64_t>(ring) / 2;
    for (std::size_t k = 0; k < ring; ++k) bins_[k] = initial_level * band.bin_tstates;
    filled_to_ = 0;
}

double HeardStaircase::reach() const
{
    // The low-pass's reach, and the bin that holds its far end.
    return low_pass_.reach() + band_.bin_tstates;
}

void HeardStaircase::integrate_to(double clock)
{
    const double width = band_.bin_tstates;
    const auto size = static_cast<std::int64_t>(bins_.size());
    while (last_clock_ < clock) {
        const auto bin = static_cast<std::int64_t>(std::floor(last_clock_ / width));
        if (bin >= first_bin_ + size) {
            // The oldest bin leaves the ring; nothing reads it any more.
            bins_[ring_position(first_bin_, bins_.size())] = 0;
            ++first_bin_;
            continue;
        }
        if (bin >= filled_to_) {
            bins_[ring_position(bin, bins_.size())] = 0;
            filled_to_ = bin + 1;
        }
        const double end = std::min(clock, static_cast<double>(bin + 1) * width);
        bins_[ring_position(bin, bins_.size())] += level_ * (end - last_clock_);
        last_clock_ = end;
    }
}

void HeardStaircase::step(std::uint64_t clock, double level)
{
    integrate_to(static_cast<double>(clock));
    level_ = level;
}

const std::vector<double>& HeardStaircase::weights(std::size_t place)
{
    // Each place in a bin gets its weights worked out once.
    std::vector<double>& weights = weights_[place];
    if (!weights.empty()) return weights;
    const double width = band_.bin_tstates;
    const double phase = static_cast<double>(place) * width / places_per_bin;
    const auto half = static_cast<std::int64_t>(std::ceil(low_pass_.reach() / width)) + 1;
    for (std::int64_t k = -half; k <= half; ++k)
        weights.push_back(low_pass_.weight((static_cast<double>(k) + 0.5) * width - phase));
    return weights;
}

double HeardStaircase::at(double moment)
{
    integrate_to(moment + reach());
    const double width = band_.bin_tstates;
    // The moment to the nearest 1/256 of a bin (a quarter T-state in the
    // engine's band, some 60 dB below the signal at the top of the band);
    // moments at the stream's pace fall on such places exactly.
    const double places = std::round(moment / width * places_per_bin);
    const double bin_of_moment = std::floor(places / places_per_bin);
    const auto centre = static_cast<std::int64_t>(bin_of_moment);
    const auto place = static_cast<std::size_t>(places - bin_of_moment * places_per_bin);
    const std::vector<double>& w = weights(place);
    const auto half = static_cast<std::int64_t>(w.size() / 2);
    // Bins before the ring's oldest are long gone (the level before clock 0
    // is held in the ring at the start).
    const std::int64_t from = std::max(centre - half, first_bin_);
    std::size_t at = ring_position(from, bins_.size());
    double sum = 0;
    for (auto k = static_cast<std::size_t>(from - (centre - half)); k < w.size(); ++k) {
        sum += w[k] * bins_[at];
        if (++at == bins_.size()) at = 0;
    }
    // Bins wholly before this moment's reach are no longer needed.
    const auto keep_from = centre - half - 1;
    first_bin_ = std::max(first_bin_, std::min(keep_from, filled_to_));
    return sum;
}

double psg_volume_level(int a, int b, int c)
{
    return level_table[static_cast<std::size_t>(a & 15)] + level_table[static_cast<std::size_t>(b & 15)] +
           level_table[static_cast<std::size_t>(c & 15)];
}

PsgLogRenderer::PsgLogRenderer(std::uint64_t start_clock, double output_rate, const HeardBand& band, double gain)
    : heard_(band, 0), start_(static_cast<double>(start_clock)), step_(band.clock_hz / output_rate), gain_(gain)
{
}

void PsgLogRenderer::emit_before(double limit, std::vector<std::int16_t>& out)
{
    for (;; ++next_) {
        const double moment = start_ + static_cast<double>(next_) * step_;
        if (moment >= limit) break;
        const double level = (heard_.at(moment) - 32768.0) * gain_;
        out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(level), -32768L, 32767L)));
    }
}

void PsgLogRenderer::settle_to(double clock, std::vector<std::int16_t>& out)
{
    // The staircase keeps bins for one reach past what is still to be read:
    // across a longer stretch without writes, the samples before it are
    // taken first.
    const double stride = heard_.reach();
    while (given_to_ + stride < clock) {
        given_to_ += stride;
        heard_.step(static_cast<std::uint64_t>(given_to_), psg_volume_level(volumes_[0], volumes_[1], volumes_[2]));
        emit_before(given_to_ - heard_.reach(), out);
    }
}

void PsgLogRenderer::feed(std::span<const PsgWrite> writes, std::vector<std::int16_t>& out)
{
    for (const PsgWrite& write : writes) {
        if (write.reg < 8 || write.reg > 10) continue;
        settle_to(static_cast<double>(write.clock), out);
        volumes_[write.reg - 8] = write.value & 15;
        heard_.step(write.clock, psg_volume_level(volumes_[0], volumes_[1], volumes_[2]));
        given_to_ = static_cast<double>(write.clock);
        // Samples far enough behind the last write cannot change any more.
        emit_before(given_to_ - heard_.reach(), out);
    }
}

void PsgLogRenderer::hold_to(std::uint64_t clock, std::vector<std::int16_t>& out)
{
    if (static_cast<double>(clock) <= given_to_) return;
    settle_to(static_cast<double>(clock), out);
    heard_.step(clock, psg_volume_level(volumes_[0], volumes_[1], volumes_[2]));
    given_to_ = static_cast<double>(clock);
    emit_before(given_to_ - heard_.reach(), out);
}

void PsgLogRenderer::finish(std::uint64_t end_clock, std::vector<std::int16_t>& out)
{
    emit_before(static_cast<double>(end_clock), out);
}

std::vector<std::int16_t> render_psg_log(std::span<const PsgWrite> log, std::uint64_t start_clock,
                                         std::uint64_t end_clock, double output_rate, const HeardBand& band)
{
    std::vector<std::int16_t> out;
    PsgLogRenderer renderer(start_clock, output_rate, band);
    renderer.feed(log, out);
    renderer.finish(end_clock, out);
    return out;
}
