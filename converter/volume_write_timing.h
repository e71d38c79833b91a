#pragma once
// When the engine's three volume writes of a sample reach the PSG, counted
// from the bytes of its OutputSample routine as the build assembles them
// (engine/sample_writes.asm), so that the converter's model moves with the
// engine's code. The MSX adds one wait state to every opcode fetch; the
// counts below include it. Only the instructions OutputSample uses are
// known here: a new one stops the build instead of being miscounted.
#include <cstddef>
#include <cstdint>

#include "engine_timing.h"
#include "engine_sample_writes.h"

namespace volume_write_detail {

struct Instruction {
    int length;   // bytes
    int tstates;  // with the M1 wait state
};

constexpr Instruction decode(std::uint8_t opcode)
{
    switch (opcode) {
    case 0x00: return {1, 5};   // nop
    case 0x04: return {1, 5};   // inc b
    case 0x06: return {2, 8};   // ld b,n
    case 0x0A: return {1, 8};   // ld a,(bc)
    case 0x13: return {1, 7};   // inc de
    case 0x1A: return {1, 8};   // ld a,(de)
    case 0x3E: return {2, 8};   // ld a,n
    case 0x4F: return {1, 5};   // ld c,a
    case 0xD3: return {2, 12};  // out (n),a
    default: return {0, 0};
    }
}

// T-states from the routine's start to the start of the OUT that writes
// each of registers 8, 9 and 10 (the write cycle sits at the same place in
// every OUT, so the differences are those of the writes); -1 when missing.
struct WriteStarts {
    int at[3] = {-1, -1, -1};
    bool all_known = true;
};

constexpr WriteStarts count_write_starts()
{
    namespace image = engine_sample_writes;
    WriteStarts starts;
    int clock = 0;
    int a = -1;         // the A register when a constant was loaded into it
    int selected = -1;  // the PSG register selected
    std::size_t at = image::symbols::output_sample_alone;
    while (at < image::symbols::output_sample_alone_end) {
        const std::uint8_t opcode = image::bytes[at];
        const Instruction step = decode(opcode);
        if (step.length == 0) {
            starts.all_known = false;
            return starts;
        }
        const std::uint8_t operand = step.length > 1 ? image::bytes[at + 1] : 0;
        if (opcode == 0x3E) {
            a = operand;
        } else if (opcode == 0xD3 && operand == image::symbols::PSG_SELECT) {
            selected = a;
        } else if (opcode == 0xD3 && operand == image::symbols::PSG_WRITE && selected >= 8 && selected <= 10) {
            starts.at[selected - 8] = clock;
        } else if (opcode == 0x1A || opcode == 0x0A) {
            a = -1;  // loaded from memory
        }
        clock += step.tstates;
        at += static_cast<std::size_t>(step.length);
    }
    return starts;
}

inline constexpr WriteStarts write_starts = count_write_starts();
static_assert(write_starts.all_known, "OutputSample uses an instruction the converter cannot time");
static_assert(write_starts.at[0] >= 0 && write_starts.at[1] > write_starts.at[0] &&
                  write_starts.at[2] > write_starts.at[1],
              "OutputSample must write volumes A, B and C, in that order");

}  // namespace volume_write_detail

// sample_period_tstates (engine_timing.h): every path of the playback code
// is padded to that figure per sample it outputs.

// How long after channel A's new volume the PSG takes channel B's and C's:
// for that long in every period it holds a mix of the old and new triple.
inline constexpr int volume_b_delay = volume_write_detail::write_starts.at[1] - volume_write_detail::write_starts.at[0];
inline constexpr int volume_c_delay = volume_write_detail::write_starts.at[2] - volume_write_detail::write_starts.at[0];
static_assert(volume_c_delay < sample_period_tstates);
