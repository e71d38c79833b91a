#include "run_build.h"

#include <algorithm>
#include <cstring>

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

// Every way out of a build passes here: the pool is emptied.
BuildOutcome finish(BuilderWorkspace& work, BuildOutcome outcome)
{
    work.pool.pool_release_all();
    return outcome;
}

BuildOutcome failed(Fault fault, MessageIcon icon)
{
    BuildOutcome outcome;
    outcome.fault = std::move(fault);
    outcome.icon = icon;
    return outcome;
}

std::string in_folder(const BuildPlace& place, const std::string& name)
{
    if (place.folder.empty() || name.starts_with('/')) return name;
    return place.folder + "/" + name;
}

Fault sound_too_long(const std::string& path)
{
    Fault fault = contents_fault(path, "サウンドファイルが大きすぎます", "is longer than 16777216 bytes");
    fault.message = "sound.bin : サウンドファイルが大きすぎます : sound.bin is longer than 16777216 bytes";
    return fault;
}

// The bytes of a file the build reads whole: held by the caller, or loaded
// into the pool with slack zero bytes after them.
struct BuildFile {
    Fault fault;
    const std::uint8_t* bytes = nullptr;
    std::int32_t length = 0;
};

BuildFile read_build_file(BlockPool& pool, const std::vector<std::uint8_t>* held, const std::string& path,
                          std::int32_t slack)
{
    if (held != nullptr) return {{}, held->data(), static_cast<std::int32_t>(held->size())};
    const LoadedFile file = load_whole_file(pool, reelcart_file_messages, path, slack);
    if (!file.message.empty()) return {load_fault(reelcart_file_messages, file, path)};
    return {{}, file.block, file.length};
}

}  // namespace

std::variant<BuildParameters, BuildOutcome> read_build_form(const BuildForm& form)
{
    BuildParameters p;
    read_number_fields(form, p);
    if (std::string message = validate_number_fields(p); !message.empty())
        return failed(plain_fault(message), MessageIcon::warning);
    if (std::string message = read_picture_path(form, p); !message.empty())
        return failed(plain_fault(message), MessageIcon::warning);
    read_choices(form, p);
    return p;
}

BuildOutcome build_rom(const BuildParameters& p, const BuildPlace& place)
{
    BuilderWorkspace& work = builder_workspace();

    const std::int32_t total_ticks = compute_total_ticks(p);
    const std::span<std::int32_t> schedule(work.frame_schedule.get(), static_cast<std::size_t>(total_ticks) + 1);
    compute_frame_schedule(p, total_ticks, schedule);

    const std::string sound_path = in_folder(place, "sound.bin");
    const BuildFile sound = read_build_file(work.pool, place.sound, sound_path, 1048576);
    if (sound.fault.failed()) return finish(work, failed(sound.fault, MessageIcon::warning));
    if (static_cast<std::size_t>(sound.length) > sound_area_size)
        return finish(work, failed(sound_too_long(sound_path), MessageIcon::warning));
    std::memcpy(work.sound_area.get(), sound.bytes, static_cast<std::size_t>(sound.length));

    // A shorter table is padded with zero bytes.
    const BuildFile table = read_build_file(work.pool, place.volume_table, in_folder(place, "psgtable.bin"), 768);
    if (table.fault.failed()) return finish(work, failed(table.fault, MessageIcon::warning));
    work.volume_table.fill(0);
    std::memcpy(work.volume_table.data(), table.bytes, std::min<std::size_t>(volume_table_bytes, static_cast<std::size_t>(table.length)));

    if (Fault fault = apply_configuration_file(work.pool, in_folder(place, "reelcart_config.txt"), work.msx1_palette,
                                               work.msx2_palette);
        fault.failed())
        return finish(work, failed(fault, MessageIcon::warning));

    build_pixel_expansion_table(*work.expansion);
    const Palette16 working_palette = p.msx2 ? work.msx2_palette : work.msx1_palette;
    build_color_distance_table(working_palette, work.distance);

    const std::int32_t rom_size = p.rom_mbit * cartridge_layout::bytes_per_mbit;
    std::memset(work.rom_image.get(), 0, rom_image_size);

    const PictureSource pictures(work.pool, in_folder(place, p.picture_path), place.pictures);
    const EngineVariant engine = engine_for(p.block_choice);
    const FrameLoopInputs inputs{p, pictures, total_ticks, schedule, sound.length,
                                 cartridge_layout::data_start(p.rom_type, engine), rom_size};
    const FrameLoopResult loop = p.block_choice == BlockChoice::paced
                                     ? run_paced_frame_loop(inputs, working_palette, work)
                                     : run_frame_loop(inputs, work);
    if (loop.fault.failed()) return finish(work, failed(loop.fault, MessageIcon::none));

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
        engine,
    };
    const std::string rom_path = in_folder(place, "reelcart.rom");
    if (!assemble_and_save_rom_image(contents, work.rom_image.get(), rom_path).empty())
        return finish(work, failed(file_fault(reelcart_file_messages, FileError::cannot_create, rom_path),
                                   MessageIcon::none));

    BuildOutcome outcome;
    outcome.used_bytes =
        std::int64_t{cartridge_layout::data_start(p.rom_type, engine)} + loop.stream_length + loop.sound_length;
    outcome.fits = loop.fits;
    outcome.frames = loop.frame_count;
    outcome.selection_frames = loop.selection_frames;
    outcome.output_clock = loop.output_clock;
    outcome.rom_mbit = p.rom_mbit;
    return finish(work, outcome);
}

BuildOutcome build_from_form(const BuildForm& form)
{
    std::variant<BuildParameters, BuildOutcome> read = read_build_form(form);
    if (const auto* refused = std::get_if<BuildOutcome>(&read)) return finish(builder_workspace(), *refused);
    return build_rom(std::get<BuildParameters>(read), {});
}

bool run_build(const BuildForm& form, MessageSink& messages)
{
    const BuildOutcome outcome = build_from_form(form);
    messages.show_message(closing_message(outcome), outcome.icon);
    return outcome.written();
}
