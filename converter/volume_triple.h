#pragma once
// A volume triple: the three 4-bit PSG volumes packed as A x 256 + B x 16 + C.
#include <cstdint>

using VolumeTriple = std::uint16_t;

inline constexpr int triple_count = 4096;
// The triple both passes assume the PSG holds before the first sample:
// volumes 13, 13, 13, whose level sum 32769 sits one above silence.
inline constexpr VolumeTriple start_triple = 0xDDD;

constexpr int volume_a(VolumeTriple t) { return t >> 8; }
constexpr int volume_b(VolumeTriple t) { return (t >> 4) & 15; }
constexpr int volume_c(VolumeTriple t) { return t & 15; }

// The triple with each volume in its own byte, a guard bit above each, so that
// one subtraction compares all three volumes at once (see change_allowed).
constexpr std::uint32_t spread_triple(VolumeTriple t)
{
    return static_cast<std::uint32_t>(volume_a(t)) << 16 |
           static_cast<std::uint32_t>(volume_b(t)) << 8 | static_cast<std::uint32_t>(volume_c(t));
}

// A change from one triple to the next is allowed when no channel rises while
// another falls; then every state passed through while the three registers
// are written one by one has a level sum between the two sums. Takes spread
// triples: (0x80 + to - from) keeps its guard bit exactly when to >= from.
constexpr bool change_allowed(std::uint32_t from, std::uint32_t to)
{
    constexpr std::uint32_t guards = 0x808080;
    const bool all_rise = (((to | guards) - from) & guards) == guards;
    const bool all_fall = (((from | guards) - to) & guards) == guards;
    return all_rise || all_fall;
}
