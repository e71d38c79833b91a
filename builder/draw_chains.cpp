/*
 * Prices the chains of blocks a record draws and picks each one's form. chain_form weighs listed
 * blocks against the runs that chain_pieces cuts, and chain_cost passes its price on. ChainCosts
 * keeps a running total as blocks join, swapping the neighbouring chains' costs for that of the
 * joined one.
 */
#include "draw_chains.h"

#include "frame_record.h"
#include "screen_picture.h"

DrawCost operator+(DrawCost a, const DrawCost& b) { return a += b; }
DrawCost operator-(DrawCost a, const DrawCost& b) { return {a.cycles - b.cycles, a.bytes - b.bytes}; }

std::vector<std::int64_t> chain_pieces(std::int64_t blocks)
{
    // Rounded up: at 56 blocks a run, 57 blocks make 2 pieces, of 28 and 29; 0 blocks make none.
    const std::int64_t pieces = (blocks + run_most_blocks - 1) / run_most_blocks;
    std::vector<std::int64_t> sizes;
    for (std::int64_t p = 0; p < pieces; ++p)
        sizes.push_back(blocks * (p + 1) / pieces - blocks * p / pieces);
    return sizes;
}

ChainForm chain_form(std::int64_t blocks, std::uint8_t parts)
{
    ChainForm listed;
    listed.cost = {make_block_tstates * blocks, static_cast<std::int64_t>(listed_block_bytes) * blocks};
    ChainForm runs{false, (parts & pattern_part) != 0, (parts & colour_part) != 0, {}};
    for (const std::int64_t piece : chain_pieces(blocks)) {
        const std::int64_t m = run_periods(piece);
        // Each run: m, a 2-byte address and the bytes.
        const DrawCost run{make_run_tstates + make_run_period_tstates * m, 3 + 11 * m + 8};
        if (runs.patterns) runs.cost += run;
        if (runs.colours) runs.cost += run;
    }
    // A tie goes to the listed form.
    return runs.cost.cycles < listed.cost.cycles ? runs : listed;
}

DrawCost chain_cost(std::int64_t blocks, std::uint8_t parts)
{
    return blocks > 0 ? chain_form(blocks, parts).cost : DrawCost{};
}

void ChainCosts::clear()
{
    // Sizes both vectors, so clear has to run before the first with or add.
    end_at_.assign(screen_blocks, End{});
    in_.assign(screen_blocks, false);
    total_ = {};
}

ChainCosts::End ChainCosts::left_of(std::uint16_t b) const
{
    return b > 0 && in_[b - 1u] ? end_at_[b - 1u] : End{};
}

ChainCosts::End ChainCosts::right_of(std::uint16_t b) const
{
    return b + 1u < screen_blocks && in_[b + 1u] ? end_at_[b + 1u] : End{};
}

DrawCost ChainCosts::with(std::uint16_t b, std::uint8_t parts) const
{
    const End left = left_of(b), right = right_of(b);
    return total_ - chain_cost(left.length, left.parts) - chain_cost(right.length, right.parts) +
           chain_cost(left.length + 1 + right.length, static_cast<std::uint8_t>(left.parts | parts | right.parts));
}

void ChainCosts::add(std::uint16_t b, std::uint8_t parts)
{
    const End left = left_of(b), right = right_of(b);
    // Priced before the ends below change, as with looks them up again.
    total_ = with(b, parts);
    in_[b] = true;
    const End joined{left.length + 1 + right.length, static_cast<std::uint8_t>(left.parts | parts | right.parts)};
    // Only the outer ends are written: with 3, 4 and 6 in, adding 5 puts length 4 at 3 and 6.
    // Entries inside go stale, but a block not yet in only ever borders ends.
    end_at_[static_cast<std::size_t>(b - left.length)] = joined;
    end_at_[static_cast<std::size_t>(b + right.length)] = joined;
}

DrawCost whole_area_cost(std::int32_t columns, std::int32_t rows)
{
    if (columns == 32) return chain_cost(std::int64_t{32} * rows);
    DrawCost cost;
    for (std::int32_t r = 0; r < rows; ++r) cost += chain_cost(columns);
    return cost;
}
