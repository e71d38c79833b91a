#pragma once
// How make's engine draws the changed blocks of a record. Blocks that follow
// each other in VRAM (along a row, and on to the next row when the area is
// the screen's width) form a chain. A short chain is drawn as listed blocks,
// each with its address; a longer one as runs of bytes, its patterns and
// then its colours, which the engine writes at the VDP's pace, 11 bytes a
// sample period instead of 8: a whole redraw takes three quarters of the
// time. A run ends on a whole period, so its last few bytes rewrite the
// blocks after it as they already are.
#include <cstdint>
#include <vector>

#include "engine_timing.h"
#include "picture_pair.h"

// A chain this long or longer is cheaper as runs than as listed blocks.
inline constexpr std::int64_t run_least_blocks = 5;
// The most blocks one run pair holds: 11 × 40 + 8 bytes.
inline constexpr std::int64_t run_most_blocks = (11 * make_run_most_periods + 8) / 8;

// The engine's cycles for a chain and the bytes its record takes.
struct DrawCost {
    std::int64_t cycles = 0;
    std::int64_t bytes = 0;
    DrawCost& operator+=(const DrawCost& o)
    {
        cycles += o.cycles;
        bytes += o.bytes;
        return *this;
    }
};
DrawCost operator+(DrawCost a, const DrawCost& b);
DrawCost operator-(DrawCost a, const DrawCost& b);

// The sample periods of a run of the patterns (or colours) of blocks blocks.
constexpr std::int64_t run_periods(std::int64_t blocks) { return (8 * blocks - 8 + 10) / 11; }
// A chain of blocks blocks, in pieces of at most run_most_blocks.
DrawCost chain_cost(std::int64_t blocks);
// How a chain of blocks blocks is split into pieces: their sizes, as even as
// they can be.
std::vector<std::int64_t> chain_pieces(std::int64_t blocks);

// The cost of a record's chains as blocks join them one at a time, in any
// order (block numbers b = by × 32 + bx of the area).
class ChainCosts {
public:
    void clear();
    // The record's cost with block b as well (b not yet in).
    DrawCost with(std::uint16_t b) const;
    void add(std::uint16_t b);
    const DrawCost& total() const { return total_; }

private:
    std::int64_t left_of(std::uint16_t b) const;
    std::int64_t right_of(std::uint16_t b) const;

    std::vector<std::int32_t> length_at_;  // at each end of a chain, its length; 0 elsewhere
    std::vector<bool> in_;
    DrawCost total_;
};

// Every block of the area redrawn.
DrawCost whole_area_cost(std::int32_t columns, std::int32_t rows);
