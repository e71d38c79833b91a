#pragma once
// When the engine's three volume writes of a sample reach the PSG, counted
// from the bytes of its sample routines as the build assembles them
// (engine/sample_writes.asm), so that the converter's model moves with the
// engines' code. The MSX adds one wait state to every opcode fetch; the
// counts below include it. Only the instructions the routines use are
// known here: a new one stops the build instead of being miscounted.
#include <cstddef>
#include <cstdint>

#include "engine_timing.h"
#include "engine_variant.h"
#include "engine_sample_writes.h"

namespace volume_write_detail {

struct Instruction {
    int length;   // bytes
    int tstates;  // with the M1 wait state
};

constexpr Instruction decode(std::uint8_t opcode, std::uint8_t next)
{
    switch (opcode) {
    case 0x00: return {1, 5};   // nop
    case 0x04: return {1, 5};   // inc b
    case 0x06: return {2, 8};   // ld b,n
    case 0x0A: return {1, 8};   // ld a,(bc)
    case 0x13: return {1, 7};   // inc de
    case 0x1A: return {1, 8};   // ld a,(de)
    case 0x24: return {1, 5};   // inc h
    case 0x26: return {2, 8};   // ld h,n
    case 0x3C: return {1, 5};   // inc a
    case 0x3E: return {2, 8};   // ld a,n
    case 0x46: return {1, 8};   // ld b,(hl)
    case 0x4F: return {1, 5};   // ld c,a
    case 0x67: return {1, 5};   // ld h,a
    case 0x6E: return {1, 8};   // ld l,(hl)
    case 0x6F: return {1, 5};   // ld l,a
    case 0x7E: return {1, 8};   // ld a,(hl)
    case 0xD3: return {2, 12};  // out (n),a
    case 0xED:                  // out (c),b / out (c),h / out (c),l
        return next == 0x41 || next == 0x61 || next == 0x69 ? Instruction{2, 14} : Instruction{0, 0};
    default: return {0, 0};
    }
}

// T-states from the routine's start to the start of the OUT that writes
// each of registers 8, 9 and 10; -1 when missing. The three writes of a
// routine are OUTs of one kind, whose write cycle sits at the same place,
// so the differences are those of the writes. An OUT (C) goes to the PSG's
// write port: make's engine keeps C' so for the whole of playback.
struct WriteStarts {
    int at[3] = {-1, -1, -1};
    bool all_known = true;
};

constexpr WriteStarts count_write_starts(std::size_t at, std::size_t end)
{
    namespace image = engine_sample_writes;
    WriteStarts starts;
    int clock = 0;
    int a = -1;         // the A register when a constant was loaded into it
    int selected = -1;  // the PSG register selected
    while (at < end) {
        const std::uint8_t opcode = image::bytes[at];
        const std::uint8_t operand = at + 1 < end ? image::bytes[at + 1] : 0;
        const Instruction step = decode(opcode, operand);
        if (step.length == 0) {
            starts.all_known = false;
            return starts;
        }
        const bool to_psg_write = (opcode == 0xD3 && operand == image::symbols::PSG_WRITE) || opcode == 0xED;
        if (opcode == 0x3E) {
            a = operand;
        } else if (opcode == 0x3C) {
            a = a < 0 ? -1 : a + 1;
        } else if (opcode == 0xD3 && operand == image::symbols::PSG_SELECT) {
            selected = a;
        } else if (to_psg_write && selected >= 8 && selected <= 10) {
            starts.at[selected - 8] = clock;
        } else if (opcode == 0x1A || opcode == 0x0A || opcode == 0x7E) {
            a = -1;  // loaded from memory
        }
        clock += step.tstates;
        at += static_cast<std::size_t>(step.length);
    }
    return starts;
}

constexpr bool in_order(const WriteStarts& starts)
{
    return starts.all_known && starts.at[0] >= 0 && starts.at[1] > starts.at[0] && starts.at[2] > starts.at[1];
}

}  // namespace volume_write_detail

// How long after channel A's new volume the PSG takes channel B's and C's:
// for that long in every period it holds a mix of the old and new triple.
struct VolumeWriteDelays {
    int b = 0;
    int c = 0;
};

constexpr VolumeWriteDelays write_delays_of(const volume_write_detail::WriteStarts& starts)
{
    return {starts.at[1] - starts.at[0], starts.at[2] - starts.at[0]};
}

namespace volume_write_detail {
inline constexpr WriteStarts standard_starts = count_write_starts(
    engine_sample_writes::symbols::output_sample_alone, engine_sample_writes::symbols::output_sample_alone_end);
inline constexpr WriteStarts make_starts = count_write_starts(engine_sample_writes::symbols::make_sample_alone,
                                                              engine_sample_writes::symbols::make_sample_alone_end);
static_assert(in_order(standard_starts) && in_order(make_starts),
              "each sample routine must write volumes A, B and C, in that order, with instructions the converter can time");
}  // namespace volume_write_detail

// sample_period_tstates (engine_timing.h): every path of the playback code
// is padded to that figure per sample it outputs.

// The standard engines' OutputSample, and make's engine's sample routine
// (its volumes wait in registers, so they follow each other sooner).
inline constexpr VolumeWriteDelays standard_write_delays = write_delays_of(volume_write_detail::standard_starts);
inline constexpr VolumeWriteDelays make_write_delays = write_delays_of(volume_write_detail::make_starts);
static_assert(standard_write_delays.c < sample_period_tstates && make_write_delays.c < sample_period_tstates);

constexpr VolumeWriteDelays write_delays(EngineVariant engine)
{
    return engine == EngineVariant::make ? make_write_delays : standard_write_delays;
}
