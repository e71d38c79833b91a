#pragma once
// Cartridge images for the engine tests, put together here byte by byte:
// header, volume table, palette block, engine, frame records and sound, laid
// out as the builder lays them out. Every block's 16 bytes are made from the
// frame and block numbers, so a test can tell which record a block came from.
#include <array>
#include <cstdint>
#include <vector>

#include "engine_images.h"
#include "rom_type.h"

// make's engine: a run of 11m + 8 bytes into VRAM from address on.
struct ClipRun {
    std::uint16_t address = 0;
    int m = 1;
};

struct ClipFrame {
    std::vector<int> changed;   // picture blocks to redraw (row by row), ascending
    std::uint8_t duration = 1;  // ticks
    int refill = 0;             // make's engine: its refill steps (0: the clip's buffer_units)
    std::vector<ClipRun> runs{};  // make's engine: drawn after the blocks
    bool runs_first = false;      // make's engine: drawn before them instead
};

struct Clip {
    RomType type = RomType::k16;
    std::size_t rom_size = 131072;  // bytes
    int columns = 16;               // picture in 8x8 blocks
    int rows = 12;
    int buffer_units = 37;
    int repeat_ticks = 0;
    std::vector<ClipFrame> frames;
    std::vector<std::uint8_t> sound;
    bool palette_on = false;
    std::array<std::uint8_t, 30> palette{};  // colours 1-15: red*16+blue, green
    EngineVariant engine = EngineVariant::standard;
};

// A volume table whose entries all differ, so that a triple names its byte.
std::array<std::uint8_t, 768> distinct_volume_table();
// The sound byte whose volumes a triple is, in distinct_volume_table.
int sound_byte_of(std::uint8_t a, std::uint8_t b, std::uint8_t c);

// The 16 bytes (8 pattern, 8 colour) of a block of a frame.
std::array<std::uint8_t, 16> block_bytes(int frame, int block);

// The byte n of run r of a frame.
std::uint8_t run_byte(int frame, int run, int n);

std::size_t data_start(RomType type, EngineVariant engine = EngineVariant::standard);  // 2646 or 2660 (+256 make's)
int bitmap_bytes(const Clip& clip);
std::uint8_t first_row_address(const Clip& clip);
std::uint8_t first_column_address(const Clip& clip);
// The VRAM address of a picture block's first pattern byte.
std::uint16_t block_vram_address(const Clip& clip, int block);

// The frame records of the clip, back to back: a change bitmap before the
// blocks for the standard engine, a count and each block's address for make's,
// then its runs and their end.
std::vector<std::uint8_t> frame_stream(const Clip& clip);
// Whole-picture records, then empty ones, until the sound starts just below
// a bank boundary (32 KB on the 16K type, 24 KB on the 8K ones), so that it
// wraps early and the frame stream has crossed 0x8000; then a record that
// waits 3 ticks and one that is never drawn while the ticks are stopped. The
// sound is long enough for all of it.
void end_at_a_bank_boundary(Clip& clip);
// A 64 × 64 clip on a 64 KB cartridge for timing every path: the frames
// given, then end_at_a_bank_boundary's.
Clip path_timing_clip(RomType type, EngineVariant engine, int buffer_units, std::vector<ClipFrame> frames);

// The whole cartridge image, rom_size bytes.
std::vector<std::uint8_t> build_cartridge(const Clip& clip);

// A sound stream of n bytes that rarely repeats a byte in a row.
std::vector<std::uint8_t> test_sound(std::size_t n);
