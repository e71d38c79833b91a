#pragma once
// How make's engine draws the changed blocks of a record. Blocks that follow
// each other in VRAM (along a row, and on to the next row when the area is
// the screen's width) form a chain. A short chain is drawn as listed blocks,
// each with its address; a longer one as runs of bytes, its patterns and
// then its colours, which the engine writes at the VDP's pace, 11 bytes a
// sample period instead of 8: a whole redraw takes three quarters of the
// time. A chain whose blocks keep their patterns, or their colours, takes
// only the other table's runs. A run ends on a whole period, so its last
// few bytes rewrite the blocks after it as they already are.
#include <cstdint>
#include <vector>

#include "block_selection.h"
#include "engine_timing.h"
#include "picture_pair.h"

// The most blocks one run holds: 11 × 40 + 8 bytes.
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

// The sample periods of a run of the patterns (or colours) of blocks blocks:
// at least one, as a run of none ends the record's runs.
constexpr std::int64_t run_periods(std::int64_t blocks)
{
    return blocks > 1 ? (8 * blocks - 8 + 10) / 11 : 1;
}
// How a chain is drawn, whichever is quicker: as listed blocks (both tables
// of each), or as runs of the tables its blocks need (TableParts bits), in
// pieces of at most run_most_blocks. A chain that needs both is listed
// below 5 blocks; one that needs one table is a run from 2 blocks on.
struct ChainForm {
    bool listed = true;
    bool patterns = false, colours = false;  // the runs written
    DrawCost cost;
};
ChainForm chain_form(std::int64_t blocks, std::uint8_t parts);
DrawCost chain_cost(std::int64_t blocks, std::uint8_t parts = both_parts);
// How a chain of blocks blocks is split into pieces: their sizes, as even as
// they can be.
std::vector<std::int64_t> chain_pieces(std::int64_t blocks);

// The cost of a record's chains as blocks join them one at a time, in any
// order (block numbers b = by × 32 + bx of the area), each with the tables
// it needs.
class ChainCosts {
public:
    void clear();
    // The record's cost with block b as well (b not yet in).
    DrawCost with(std::uint16_t b, std::uint8_t parts) const;
    void add(std::uint16_t b, std::uint8_t parts);
    const DrawCost& total() const { return total_; }

private:
    struct End {
        std::int32_t length = 0;  // of the chain that ends here
        std::uint8_t parts = 0;   // the tables its blocks need
    };
    End left_of(std::uint16_t b) const;
    End right_of(std::uint16_t b) const;

    std::vector<End> end_at_;  // at each end of a chain; empty elsewhere
    std::vector<bool> in_;
    DrawCost total_;
};

// Every block of the area redrawn.
DrawCost whole_area_cost(std::int32_t columns, std::int32_t rows);
