#pragma once
// The quality search's last pass, which looks twice. The trellis counts the
// mixed states at the start of each sample period (period_levels.h) only on
// average, by the size of each jump in carry; once a stream is chosen, what
// its mixed states really sound like in band can be worked out: the heard
// staircase less its period means held for whole periods. A second search
// then aims at the target less half of that (made ready for the hold as the
// target is, by the same emphasis), so that its period means make up for the
// mixed states it will have where the two streams agree, which is most of
// the way. (All of it overshoots: where the second stream differs, its own
// mixed states differ too.) The second search runs a little behind the
// first, both a sample at a time, so that the memory stays small whatever
// the length.
#include <cstdint>
#include <functional>
#include <span>

#include "period_levels.h"
#include "volume_table.h"

// Hands take, in order and a stretch at a time, the second search's stream
// for n samples: positions in table, whose first entries.size() triples are
// entries (distinct). target(i) as for TrellisSearch::run, asked once each in
// rising i; keep_going too, with the second search's count.
bool search_with_feedback(const PeriodLevels& levels, std::span<const VolumeTriple> entries,
                          const VolumeTable& table, std::size_t n, const std::function<double(std::size_t)>& target,
                          const std::function<bool(std::span<const std::uint8_t>)>& take,
                          const std::function<bool(std::size_t)>& keep_going);
