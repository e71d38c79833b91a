#include "rom_image.h"

#include <algorithm>

#include "engine_images.h"
#include "file_messages.h"
#include "screen_placement.h"
#include "whole_file.h"

namespace {

using namespace cartridge_layout;

void store_u16(std::uint8_t* at, std::int32_t value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::uint8_t byte(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

void assemble_rom_image(const RomContents& c, std::span<const std::uint8_t> engine, std::uint8_t* image)
{
    if (c.colour_compat) {
        // The MSX2 palette register format, colours 1-15: red × 16 + blue, green.
        image[palette_flag_offset] = 1;
        for (int i = 1; i < 16; ++i) {
            std::uint8_t* entry = image + palette_entries_offset + 2 * (i - 1);
            // 64-bit: a configuration file may hold any 32-bit value.
            entry[0] = byte(std::int64_t{palette_red(c.working_palette, i)} * 16 + palette_blue(c.working_palette, i));
            entry[1] = byte(palette_green(c.working_palette, i));
        }
    }
    // "AB" and where the BIOS enters the engine.
    image[header::id] = 'A';
    image[header::id + 1] = 'B';
    store_u16(image + header::init, entry_address);
    // Never past the engine's space, whatever the engine build produced.
    const std::size_t engine_length = std::min(engine.size(), static_cast<std::size_t>(engine_area_length(c.rom_type, c.engine)));
    std::copy_n(engine.begin(), engine_length, image + engine_offset);
    store_u16(image + header::frame_count, c.frame_count);
    std::ranges::copy(c.volume_table, image + volume_table_offset);
    const std::int32_t frame_start = data_start(c.rom_type, c.engine);
    std::ranges::copy(c.frame_stream, image + frame_start);
    const std::int32_t sound_start = frame_start + static_cast<std::int32_t>(c.frame_stream.size());
    std::ranges::copy(c.sound, image + sound_start);

    // Where the sound starts, as the engine maps it: a bank at 0x4000.
    const std::int32_t unit = bank_unit(c.rom_type);
    const std::int32_t sound_bank = sound_start / unit;
    const std::int32_t sound_address = sound_start % unit + mapped_at;
    image[header::sound_bank] = byte(sound_bank);
    store_u16(image + header::sound_address, sound_address);

    // The picture centred on the 32 × 24 block screen: VRAM address bytes of
    // its top block row and left block column.
    const PictureGeometry& g = c.geometry;
    const std::int32_t bitmap_bytes = ((g.width * g.height) / 64 + 7) >> 3;
    image[header::first_row_address] = byte(first_row_address(g));
    image[header::rows] = byte(g.rows);
    image[header::first_column_address] = byte(first_column_address(g));
    image[header::columns] = byte(g.columns);
    image[header::buffer_units] = byte(c.buffer_units);
    image[header::bitmap_bytes] = byte(bitmap_bytes);
    image[header::repeat_ticks] = byte(c.repeat_ticks);
}

std::string assemble_and_save_rom_image(const RomContents& contents, std::uint8_t* image, const std::string& path)
{
    assemble_rom_image(contents, engine_image(contents.rom_type, contents.engine), image);
    return save_whole_file(reelcart_file_messages, path, image,
                           static_cast<std::size_t>(contents.rom_size));
}
