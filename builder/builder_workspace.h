#pragma once
// The builder's process-wide work areas: fixed in size, allocated once on
// first use and reused by every build of the program's run. The two palette
// tables live here too, because a configuration file changes them for the
// rest of the run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "block_pool.h"
#include "block_selection.h"
#include "colour_model.h"
#include "frame_schedule.h"
#include "frame_record.h"
#include "frame_sources.h"

constexpr std::size_t sound_area_size = 16777216;    // 16 MiB of "sound.bin"
constexpr std::size_t volume_table_bytes = 768;       // three planes of 256 volumes
constexpr std::size_t rom_image_size = 4194304;      // 32 Mbit
// A whole picture's record: with its change bitmap, or as make's list of
// blocks, every one listed with its address at the most.
constexpr std::size_t largest_frame_record = std::max<std::size_t>(
    96 + 768 * 16 + 1, static_cast<std::size_t>(listed_record_bytes(768 * std::int64_t{listed_block_bytes})));
constexpr std::size_t frame_stream_size = rom_image_size + largest_frame_record;

struct BuilderWorkspace {
    BlockPool pool;
    Palette16 msx1_palette = msx1_built_in_palette;
    Palette16 msx2_palette = msx2_built_in_palette;

    // Large areas are left uninitialised, so pages a build never touches
    // (most of the sound area) cost no memory.
    std::unique_ptr<std::uint8_t[]> sound_area{new std::uint8_t[sound_area_size]};
    std::array<std::uint8_t, volume_table_bytes> volume_table{};
    std::unique_ptr<std::uint8_t[]> rom_image{new std::uint8_t[rom_image_size]};
    std::unique_ptr<std::uint8_t[]> frame_stream{new std::uint8_t[frame_stream_size]};
    std::unique_ptr<std::int32_t[]> frame_schedule{new std::int32_t[frame_schedule_capacity]};

    std::unique_ptr<PixelExpansionTable> expansion{new PixelExpansionTable};
    ColorDistanceTable distance{};
    std::unique_ptr<FrameSources> sources{new FrameSources};
    std::unique_ptr<RgbFrame> previous{new RgbFrame};
    std::unique_ptr<ScreenShadow> shadow{new ScreenShadow};
    std::unique_ptr<ChangedBlocks> changed{new ChangedBlocks};
};

// The one workspace of the program, created on first use.
BuilderWorkspace& builder_workspace();

// Brings back the built-in palettes, as at program start (for tests that run
// several builds in one process).
void restore_built_in_palettes();
