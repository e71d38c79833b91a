// Ties cartridge_layout.h to the engine as assembled: every offset the
// builder writes must be where the engine of each cartridge type reads it.
#include "cartridge_layout.h"

#include "engine_16k.h"
#include "engine_8k.h"
#include "engine_8k_kon.h"
#include "make_engine_16k.h"
#include "make_engine_8k.h"
#include "make_engine_8k_kon.h"

namespace {

using namespace cartridge_layout;

// The engine's names for the layout, as one engine build exports them.
struct EngineSymbols {
    unsigned image_length;
    unsigned entry, header_bytes, volume_rom, palette_flag, palette_rom;
    unsigned image_limit, first_frame_record;
    unsigned header_copy, sound_bank, sound_address, frame_count, first_row_address, rows, first_column_address,
        columns, buffer_units, bitmap_bytes, repeat_ticks, buffer_select;
};

#define ENGINE_SYMBOLS(engine)                                                                                   \
    EngineSymbols                                                                                                \
    {                                                                                                            \
        sizeof(engine::bytes), engine::symbols::entry, engine::symbols::header_bytes,                            \
            engine::symbols::volume_rom, engine::symbols::palette_flag, engine::symbols::palette_rom,           \
            engine::symbols::IMAGE_LIMIT, engine::symbols::first_frame_record, engine::symbols::header_copy,     \
            engine::symbols::sound_bank, engine::symbols::sound_address, engine::symbols::frame_count,           \
            engine::symbols::first_row_address, engine::symbols::rows, engine::symbols::first_column_address,    \
            engine::symbols::columns, engine::symbols::buffer_units, engine::symbols::bitmap_bytes,              \
            engine::symbols::repeat_ticks, engine::symbols::buffer_select                                        \
    }

constexpr unsigned address(std::int32_t offset) { return static_cast<unsigned>(mapped_at + offset); }

// Where start-up's copy of the header puts a parameter byte.
constexpr unsigned copied(const EngineSymbols& s, std::int32_t header_offset)
{
    return s.header_copy + static_cast<unsigned>(header_offset - header::parameters);
}

constexpr bool engine_reads_the_layout(const EngineSymbols& s, RomType type, EngineVariant variant)
{
    return s.image_length <= static_cast<unsigned>(engine_area_length(type, variant)) &&
           s.image_limit == static_cast<unsigned>(engine_area_length(type, variant)) &&
           s.entry == address(engine_offset) &&
           s.header_bytes == address(header::parameters) && s.volume_rom == address(volume_table_offset) &&
           s.palette_flag == address(palette_flag_offset) && s.palette_rom == address(palette_entries_offset) &&
           s.first_frame_record == address(data_start(type, variant));
}

constexpr bool header_copy_in_order(const EngineSymbols& s)
{
    return s.sound_bank == copied(s, header::sound_bank) && s.sound_address == copied(s, header::sound_address) &&
           s.frame_count == copied(s, header::frame_count) &&
           s.first_row_address == copied(s, header::first_row_address) && s.rows == copied(s, header::rows) &&
           s.first_column_address == copied(s, header::first_column_address) &&
           s.columns == copied(s, header::columns) && s.buffer_units == copied(s, header::buffer_units) &&
           s.bitmap_bytes == copied(s, header::bitmap_bytes) && s.repeat_ticks == copied(s, header::repeat_ticks) &&
           s.buffer_select == copied(s, header::length);  // nothing else in the copy's way
}

// Every engine build: the standard three and make's three.
constexpr struct {
    EngineSymbols symbols;
    RomType type;
    EngineVariant variant;
} engines[] = {
    {ENGINE_SYMBOLS(engine_16k), RomType::k16, EngineVariant::standard},
    {ENGINE_SYMBOLS(engine_8k), RomType::k8, EngineVariant::standard},
    {ENGINE_SYMBOLS(engine_8k_kon), RomType::k8_kon, EngineVariant::standard},
    {ENGINE_SYMBOLS(make_engine_16k), RomType::k16, EngineVariant::make},
    {ENGINE_SYMBOLS(make_engine_8k), RomType::k8, EngineVariant::make},
    {ENGINE_SYMBOLS(make_engine_8k_kon), RomType::k8_kon, EngineVariant::make},
};

constexpr bool every_engine_reads_the_layout()
{
    for (const auto& e : engines)
        if (!engine_reads_the_layout(e.symbols, e.type, e.variant) || !header_copy_in_order(e.symbols)) return false;
    return true;
}
static_assert(every_engine_reads_the_layout());

// make's engines keep the fraction of a tick clear of the header's copy.
static_assert(make_engine_16k::symbols::tick_fraction > make_engine_16k::symbols::buffer_select);

// The figures the layout is known by.
static_assert(volume_table_offset == 16 && palette_block_offset == 784 && engine_offset == 816);
static_assert(data_start(RomType::k16) == 2646 && data_start(RomType::k8) == 2660 &&
              data_start(RomType::k8_kon) == 2660);

}  // namespace
