#pragma once
// The cartridge image as the engine reads it: a 16-byte header, the volume
// table, the palette block, the engine, then the frame stream and the sound
// stream from the data start on. At entry, bank 0 is mapped at 0x4000, so a
// byte at image offset n is at address 0x4000 + n; cartridge_layout.cpp
// checks every figure here against the address the engine uses for it.
#include <cstdint>

#include "engine_variant.h"
#include "rom_type.h"

namespace cartridge_layout {

// Where the engine finds image offset 0 while it starts up.
constexpr std::int32_t mapped_at = 0x4000;

// The header: "AB", the entry address, then the engine's parameters, which
// start-up copies in this order into RAM.
namespace header {
constexpr std::int32_t id = 0;                    // "AB"
constexpr std::int32_t init = 2;                  // entry address, low byte first
constexpr std::int32_t sound_bank = 4;            // bank of the first sound byte
constexpr std::int32_t sound_address = 5;         // its address with that bank at 0x4000 (2 bytes)
constexpr std::int32_t frame_count = 7;           // frame records (2 bytes)
constexpr std::int32_t first_row_address = 9;     // VRAM address byte of the picture's top block row
constexpr std::int32_t rows = 10;                 // block rows
constexpr std::int32_t first_column_address = 11; // VRAM address byte of its left block column
constexpr std::int32_t columns = 12;              // block columns
constexpr std::int32_t buffer_units = 13;         // refill steps per frame cycle
constexpr std::int32_t bitmap_bytes = 14;         // change bitmap bytes per frame record
constexpr std::int32_t repeat_ticks = 15;         // pause before the clip starts again; 0: none
constexpr std::int32_t parameters = sound_bank;   // the bytes start-up copies ...
constexpr std::int32_t parameter_count = 12;      // ... up to the end of the header
constexpr std::int32_t length = parameters + parameter_count;
}  // namespace header

constexpr std::int32_t volume_table_offset = header::length;  // 3 × 256 volumes: channels A, B, C
constexpr std::int32_t volume_table_length = 768;
constexpr std::int32_t palette_block_offset = volume_table_offset + volume_table_length;
constexpr std::int32_t palette_flag_offset = palette_block_offset;       // non-zero: use the palette
constexpr std::int32_t palette_entries_offset = palette_block_offset + 2; // colours 1-15, 2 bytes each
constexpr std::int32_t palette_block_length = 32;
constexpr std::int32_t engine_offset = palette_block_offset + palette_block_length;
constexpr std::int32_t entry_address = mapped_at + engine_offset;

// The space the engine may take: the 8K types' engine maps its windows in
// four 8 KB banks and needs 14 bytes more; make's engine draws runs of bytes
// as well as listed blocks and has 256 more.
constexpr std::int32_t engine_area_length(RomType type, EngineVariant variant = EngineVariant::standard)
{
    return (type == RomType::k16 ? 1830 : 1844) + (variant == EngineVariant::make ? 512 : 0);
}
// The first frame record, right behind the engine's space.
constexpr std::int32_t data_start(RomType type, EngineVariant variant = EngineVariant::standard)
{
    return engine_offset + engine_area_length(type, variant);
}
// The mapper's bank size, the unit of the header's sound bank.
constexpr std::int32_t bank_unit(RomType type) { return type == RomType::k16 ? 16384 : 8192; }

constexpr std::int32_t bytes_per_mbit = 131072;

}  // namespace cartridge_layout
