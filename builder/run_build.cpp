#include "run_build.h"

#include <cstring>

#include "build_parameters.h"
#include "build_summary.h"
#include "builder_workspace.h"
#include "configuration_file.h"
#include "file_messages.h"
#include "frame_loop.h"
#include "frame_schedule.h"
#include "paced_frame_loop.h"
#include "rom_image.h"
#include "whole_file.h"

namespace {

// Every way out of a build passes here: the pool is emptied, then the one
// message is shown.
bool finish(BuilderWorkspace& work, MessageSink& messages, const std::string& text, MessageIcon icon,
            bool image_written)
{
    work.pool.pool_release_all();
    messages.show_message(text, icon);
    return image_written;
}

std::string sound_too_long_message()
{
    return "sound.bin : サウンドファイルが大きすぎます : sound.bin is longer than 16777216 bytes";
}

}  // namespace

bool run_build(const BuildForm& form, MessageSink& messages)
{
    BuilderWorkspace& work = builder_workspace();
    BuildParameters p;

    read_number_fields(form, p);
    if (std::string message = validate_number_fields(p); !message.empty())
        return finish(work, messages, message, MessageIcon::warning, false);

    const std::int32_t total_ticks = compute_total_ticks(p);
    const std::span<std::int32_t> schedule(work.frame_schedule.get(), static_cast<std::size_t>(total_ticks) + 1);
    compute_frame_schedule(p, total_ticks, schedule);

    if (std::string message = read_picture_path(form, p); !message.empty())
        return finish(work, messages, message, MessageIcon::warning, false);

    const LoadedFile sound = load_whole_file(work.pool, reelcart_file_messages, "sound.bin", 1048576);
    if (!sound.message.empty()) return finish(work, messages, sound.message, MessageIcon::warning, false);
    if (static_cast<std::size_t>(sound.length) > sound_area_size)
        return finish(work, messages, sound_too_long_message(), MessageIcon::warning, false);
    std::memcpy(work.sound_area.get(), sound.block, static_cast<std::size_t>(sound.length));

    // A shorter table is padded with the zero slack bytes.
    const LoadedFile table = load_whole_file(work.pool, reelcart_file_messages, "psgtable.bin", 768);
    if (!table.message.empty()) return finish(work, messages, table.message, MessageIcon::warning, false);
    std::memcpy(work.volume_table.data(), table.block, volume_table_size);

    if (std::string message = apply_configuration_file(work.pool, work.msx1_palette, work.msx2_palette);
        !message.empty())
        return finish(work, messages, message, MessageIcon::warning, false);

    read_choices(form, p);
    build_pixel_expansion_table(*work.expansion);
    const Palette16 working_palette = p.msx2 ? work.msx2_palette : work.msx1_palette;
    build_color_distance_table(working_palette, work.distance);

    const std::int32_t rom_size = p.rom_mbit * cartridge_layout::bytes_per_mbit;
    std::memset(work.rom_image.get(), 0, rom_image_size);

    const FrameLoopInputs inputs{p, total_ticks, schedule, sound.length, cartridge_layout::data_start(p.rom_type),
                                 rom_size};
    const FrameLoopResult loop = p.block_choice == BlockChoice::paced
                                     ? run_paced_frame_loop(inputs, working_palette, work)
                                     : run_frame_loop(inputs, work);
    if (!loop.result_message.empty()) return finish(work, messages, loop.result_message, MessageIcon::none, false);

    const RomContents contents{
        p.rom_type,
        rom_size,
        {work.frame_stream.get(), static_cast<std::size_t>(loop.stream_length)},
        {work.sound_area.get(), static_cast<std::size_t>(loop.sound_length)},
        std::span<const std::uint8_t, 768>(work.volume_table),
        working_palette,
        p.colour_compat,
        loop.frame_count,
        loop.geometry,
        loop.buffer_units,
        p.repeat_ticks,
    };
    if (std::string message = assemble_and_save_rom_image(contents, work.rom_image.get()); !message.empty())
        return finish(work, messages, message, MessageIcon::none, false);

    const std::int64_t used =
        std::int64_t{cartridge_layout::data_start(p.rom_type)} + loop.stream_length + loop.sound_length;
    return finish(work, messages, build_summary(used, loop.fits, loop.selection_frames, loop.output_clock),
                  MessageIcon::none, true);
}
