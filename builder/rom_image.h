#pragma once
// The cartridge image in the layout of cartridge_layout.h: the header, the
// volume table, the palette block and the engine, then the frame stream and
// the sound stream back to back, zero bytes up to the ROM size.
#include <cstdint>
#include <span>
#include <string>

#include "cartridge_layout.h"
#include "engine_images.h"
#include "colour_model.h"
#include "frame_sources.h"
#include "rom_type.h"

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
    // The paced records go with make's engine, whose ticks keep 1/60 s on
    // 50 Hz machines too; the exact ones with the standard engine.
    EngineVariant engine = EngineVariant::standard;
};

// Fills image (cleared to zero by the caller, at least rom_size bytes).
void assemble_rom_image(const RomContents& contents, std::span<const std::uint8_t> engine, std::uint8_t* image);

// Assembles with the engine of the ROM type and writes the image to path
// ("reelcart.rom"); returns the save's message, or "".
std::string assemble_and_save_rom_image(const RomContents& contents, std::uint8_t* image, const std::string& path);
