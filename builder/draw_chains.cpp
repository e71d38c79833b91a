#include "draw_chains.h"

#include "screen_picture.h"

DrawCost operator+(DrawCost a, const DrawCost& b) { return a += b; }
DrawCost operator-(DrawCost a, const DrawCost& b) { return {a.cycles - b.cycles, a.bytes - b.bytes}; }

std::vector<std::int64_t> chain_pieces(std::int64_t blocks)
{
    const std::int64_t pieces = (blocks + run_most_blocks - 1) / run_most_blocks;
    std::vector<std::int64_t> sizes;
    for (std::int64_t p = 0; p < pieces; ++p)
        sizes.push_back(blocks * (p + 1) / pieces - blocks * p / pieces);
    return sizes;
}

DrawCost chain_cost(std::int64_t blocks)
{
    if (blocks < run_least_blocks) return {make_block_tstates * blocks, 18 * blocks};
    DrawCost cost;
    for (const std::int64_t piece : chain_pieces(blocks)) {
        const std::int64_t m = run_periods(piece);
        // Two runs, patterns and colours: m, a 2-byte address and the bytes.
        cost += {2 * (make_run_tstates + make_run_period_tstates * m), 2 * (3 + 11 * m + 8)};
    }
    return cost;
}

void ChainCosts::clear()
{
    length_at_.assign(screen_blocks, 0);
    in_.assign(screen_blocks, false);
    total_ = {};
}

std::int64_t ChainCosts::left_of(std::uint16_t b) const
{
    return b > 0 && in_[b - 1u] ? length_at_[b - 1u] : 0;
}

std::int64_t ChainCosts::right_of(std::uint16_t b) const
{
    return b + 1u < screen_blocks && in_[b + 1u] ? length_at_[b + 1u] : 0;
}

DrawCost ChainCosts::with(std::uint16_t b) const
{
    const std::int64_t left = left_of(b), right = right_of(b);
    return total_ - chain_cost(left) - chain_cost(right) + chain_cost(left + 1 + right);
}

void ChainCosts::add(std::uint16_t b)
{
    const std::int64_t left = left_of(b), right = right_of(b);
    total_ = with(b);
    in_[b] = true;
    const auto length = static_cast<std::int32_t>(left + 1 + right);
    length_at_[static_cast<std::size_t>(b - left)] = length;
    length_at_[static_cast<std::size_t>(b + right)] = length;
}

DrawCost whole_area_cost(std::int32_t columns, std::int32_t rows)
{
    if (columns == 32) return chain_cost(std::int64_t{32} * rows);
    DrawCost cost;
    for (std::int32_t r = 0; r < rows; ++r) cost += chain_cost(columns);
    return cost;
}
