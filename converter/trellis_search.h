#pragma once
// The stream for a fixed set of triples: of all sequences of them, the one
// whose heard levels (period_levels.h) come nearest to the targets in summed
// squared error, found by a Viterbi search whose state is the previous
// triple, since that decides what the current one sounds like.
//
// For each new triple q the best previous one p minimises
//     D(p) + (r - carry(p))^2 + s (carry(p) - carry(q))^2,   r = target - steady(q),
// the last term what a jump in carry costs beyond the period's mean: the
// in-band error of the mixed states at the period's start (period_levels.h)
// and the average error the engine's uneven sample periods add to it. Expanded in carry(p)
// this is a minimum over lines (slope -2 carry(p), offset (1 + s) carry(p)^2
// + D(p)) taken at r + s carry(q), so one sweep along the lower envelope of
// the lines answers every new triple. Each sample thus costs a number of
// steps proportional to the number of triples, not its square; states far
// from any good path are pruned on the way (see the source).
//
// Decisions are traced back in windows: once the paths from every state
// agree on a stretch of the past, it can no longer change. Tracing from the
// best state `look_back` samples on (1024), they agree in practice, so the
// stream is handed on a stretch at a time as the search goes, and the memory
// stays small whatever the length.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "period_levels.h"

class TrellisSearch {
public:
    static constexpr std::size_t usual_look_back = 1024;
    static constexpr std::size_t check_every = 4096;  // samples between keep_going calls

    // entries: distinct triples, at most 256. look_back: how far behind the
    // newest sample the decisions are taken as final (the memory is twice
    // that many rows of back-pointers).
    TrellisSearch(const PeriodLevels& levels, std::span<const VolumeTriple> entries,
                  std::size_t look_back = usual_look_back);

    // Hands take, in order and a stretch at a time, for each of n samples
    // whose wanted levels target(i) gives (asked once each, in rising i),
    // the position in entries of its triple; the sample before the first
    // holds the silent triple. keep_going is asked every few thousand
    // samples with the count done; when it (or take) answers false the
    // search stops and returns false.
    bool run(std::size_t n, const std::function<double(std::size_t)>& target,
             const std::function<bool(std::span<const std::uint8_t>)>& take,
             const std::function<bool(std::size_t)>& keep_going);
    // The same, written into chosen (n positions).
    bool run(std::size_t n, const std::function<double(std::size_t)>& target, std::span<std::uint8_t> chosen,
             const std::function<bool(std::size_t)>& keep_going);

    // The same a sample at a time, for a caller that decides when the next
    // target is ready: start, then step with each sample's target in turn
    // (handing take what has become final), then finish for the rest.
    void start();
    bool step(double target, const std::function<bool(std::span<const std::uint8_t>)>& take);
    bool finish(const std::function<bool(std::span<const std::uint8_t>)>& take);

private:
    struct Line {
        double carry;
        double offset;  // carry^2 + D(p): the line is offset - 2 carry r
        std::uint8_t entry;
    };
    void sweep(double target, std::span<const Line> lines, std::uint8_t* back);
    // Follows the back-pointers from state at sample last down to first,
    // writing the samples from first to below keep_end into chosen_.
    void trace_back(std::size_t last, std::size_t first, std::size_t keep_end, int state);
    int cheapest() const;  // the state of least cost after the last sample

    std::vector<double> steady_;
    std::vector<double> carry_;
    std::vector<std::uint8_t> by_carry_;        // carry ascending
    std::vector<std::uint8_t> by_steady_down_;  // steady - s carry descending: query ascending
    std::vector<double> steady_down_;           // steady - s carry of each, in that order
    double carry_low_ = 0;
    double carry_high_ = 0;
    std::vector<double> cost_;                  // D per entry after the last sample; infinite: dropped
    std::vector<Line> hull_;
    std::vector<Line> lines_;
    std::size_t look_back_;
    std::size_t window_;                        // back-pointer rows kept
    std::vector<std::uint8_t> back_;            // ring of back-pointer rows
    std::vector<std::uint8_t> chosen_;          // the stretch traced last
    std::size_t next_ = 0;                      // samples stepped
    std::size_t committed_ = 0;                 // samples before this have been handed on
    double spread_ = 0;
    double silent_carry_ = 0;
};
