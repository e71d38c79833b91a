#pragma once
// The sound a listener hears of the PSG's volume registers. The PSG's output
// is a staircase: each write changes one channel's level at its own T-state
// and the level holds until the next. A listener (and any loudspeaker behind
// the MSX's output filter) hears that staircase band-limited, so the sound is
// rebuilt the same way here: the staircase integrated exactly into short bins
// (a fraction of a sample period), then low-passed below the stream's Nyquist
// frequency by a windowed sinc evaluated at any moment, so that any output
// rate (the stream's own, 44.1 or 48 kHz) comes from the same signal.
//
// Levels are those of common/level_table.h summed over the three channels:
// 0 (all silent) to 65535 (all at 15). Tones, noise and envelopes are not
// rebuilt: the playback engine's sound is its volume writes alone.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "psg_write.h"

// How the staircase is heard (engine/heard_band.h has the cartridge's).
struct HeardBand {
    double clock_hz;     // T-states per second of the writes' clock
    double bin_tstates;  // integration bins (e.g. 1/8 of the stream's sample period)
    double cutoff_hz;    // the low-pass's half-gain frequency, below the stream's Nyquist frequency
    // How many cutoff periods the low-pass reaches either side: 46 keeps the
    // transition within some 190 Hz, as a measure needs; a listener is
    // served by far fewer, at a fraction of the cost.
    double reach_periods = 46.0;
};

// The low-pass: a Kaiser-windowed sinc, as a weight per T-state of signal
// at a distance from the moment heard (its integral is 1).
class HeardLowPass {
public:
    explicit HeardLowPass(const HeardBand& band);
    double weight(double distance) const;
    double reach() const { return reach_; }  // the weight is 0 beyond, in T-states

private:
    std::vector<double> table_;  // at step_ spacing from 0 to reach
    double step_ = 0;
    double reach_ = 0;
};

// The band-limited staircase, built step by step and read at moments that
// never go back; memory stays bounded whatever the length.
class HeardStaircase {
public:
    // The staircase holds initial_level from clock 0 (and before) on.
    explicit HeardStaircase(const HeardBand& band, double initial_level = 0);

    // From clock on (never before the previous step) the level is level.
    void step(std::uint64_t clock, double level);

    // The band-limited level at a moment (in T-states, may be fractional).
    // Every step before moment + reach() must have been given; the level is
    // taken to hold after the last one. Moments must not go back.
    double at(double moment);

    // How far either side of a moment the low-pass looks, in T-states.
    double reach() const;

private:
    void integrate_to(double clock);
    // The weight of each bin around a moment at a place in its bin.
    static constexpr std::size_t places_per_bin = 256;
    const std::vector<double>& weights(std::size_t place);

    HeardBand band_;
    HeardLowPass low_pass_;
    double level_ = 0;            // the level since last_clock_
    double last_clock_ = 0;       // the staircase is integrated up to here
    std::vector<double> bins_;    // level x T-states of each bin, ring of bins from first_bin_ on
    std::int64_t first_bin_ = 0;  // absolute number of the bin at ring position first_bin_ % size
    std::int64_t filled_to_ = 0;  // bins before this number are complete or partly filled
    std::vector<std::vector<double>> weights_ = std::vector<std::vector<double>>(places_per_bin);  // by place
};

// The summed level of three channel volumes (0-15 each).
double psg_volume_level(int a, int b, int c);

// Renders a PSG write log into band-limited samples at output_rate: sample n
// is the heard level at clock start_clock + n * clock_hz / output_rate, for
// every such moment before end_clock, minus 32768, rounded and held within
// 16 bits (silence, all volumes 0, is -32768 as in the point-sampled WAV).
// All volumes are 0 before the first write; only registers 8-10 count.
std::vector<std::int16_t> render_psg_log(std::span<const PsgWrite> log, std::uint64_t start_clock,
                                         std::uint64_t end_clock, double output_rate,
                                         const HeardBand& band);

// The same piece by piece, for a log too long to keep: feed each piece of
// the log as it comes, then finish. E.g. a preview video's sound track from
// the test machine at 48 kHz:
//     PsgLogRenderer sound(0, 48000, engine_heard_band);   // engine/heard_band.h
//     each frame: sound.feed(psg.log(), track); psg.clear_log();
//     at the end: sound.finish(end_clock, track);
class PsgLogRenderer {
public:
    // With a gain, the samples are (level - 32768) x gain: headroom for the
    // low-pass's ringing at the edges of the range.
    PsgLogRenderer(std::uint64_t start_clock, double output_rate, const HeardBand& band, double gain = 1.0);
    // Appends every sample whose moment is at least reach() before the
    // clock of the last write given (pieces must follow one another).
    void feed(std::span<const PsgWrite> writes, std::vector<std::int16_t>& out);
    // Nothing more was written up to clock: appends what that settles.
    void hold_to(std::uint64_t clock, std::vector<std::int16_t>& out);
    // Appends the samples before end_clock, the last levels held.
    void finish(std::uint64_t end_clock, std::vector<std::int16_t>& out);

private:
    void emit_before(double limit, std::vector<std::int16_t>& out);
    void settle_to(double clock, std::vector<std::int16_t>& out);

    HeardStaircase heard_;
    double start_;
    double step_;  // T-states between output samples
    std::uint64_t next_ = 0;
    int volumes_[3] = {0, 0, 0};
    double given_to_ = 0;
    double gain_;
};
