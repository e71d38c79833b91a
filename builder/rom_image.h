#pragma once
// The cartridge image: a 16-byte header, the volume table (768 bytes at 16),
// the palette block (32 bytes at 784), the engine (at 816), then the frame
// stream and the sound stream back to back, zero bytes up to the ROM size.
#include <cstdint>
#include <span>
#include <string>

#include "colour_model.h"
#include "frame_sources.h"
#include "rom_type.h"

constexpr std::int32_t rom_header_length = 16;
constexpr std::int32_t volume_table_offset = 16;
constexpr std::int32_t palette_block_offset = 784;
constexpr std::int32_t engine_offset = 816;
constexpr std::int32_t bytes_per_mbit = 131072;

// The engine's space: 1830 bytes for 16K, 1844 for the 8K types.
std::int32_t engine_area_length(RomType type);
// The first byte after the engine: 2646 for 16K, 2660 for the 8K types.
std::int32_t data_start(RomType type);
// The mapper's bank size, the unit of the header's sound bank.
std::int32_t bank_unit(RomType type);

struct RomContents {
    RomType rom_type = RomType::k16;
    std::int32_t rom_size = 0;
    std::span<const std::uint8_t> frame_stream;  // stream length bytes
    std::span<const std::uint8_t> sound;         // sound length bytes
    std::span<const std::uint8_t, 768> volume_table;
    const Palette16& working_palette;
    bool colour_compat = false;
    std::int32_t frame_count = 0;
    PictureGeometry geometry;  // of the last bitmap loaded
    std::int32_t buffer_units = 0;
    std::int32_t repeat_ticks = 0;
};

// Fills image (cleared to zero by the caller, at least rom_size bytes).
void assemble_rom_image(const RomContents& contents, std::span<const std::uint8_t> engine, std::uint8_t* image);

// Assembles with the engine of the ROM type and writes "reelcart.rom";
// returns the save's message, or "".
std::string assemble_and_save_rom_image(const RomContents& contents, std::uint8_t* image);
