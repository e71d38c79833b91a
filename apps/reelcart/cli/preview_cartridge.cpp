/*
 * Reads a cartridge image into a machine's configuration, settles its mapper type and, for another
 * command, runs a whole preview of it. load_preview_cartridge fills in the image and the type; a
 * machine made from that configuration must then boot before run_preview may touch the output
 * folder. Problems travel back as text, and an empty text means success.
 */
#include "preview_cartridge.h"

#include "block_pool.h"
#include "cartridge_type.h"
#include "command_messages.h"
#include "file_failure_recorder.h"
#include "preview_output_folder.h"
#include "preview_run.h"
#include "whole_file.h"

// Names other than 8k and 8kkon come out as 16k, so the caller has to check the spelling first.
std::optional<RomType> given_rom_type(const std::string& name)
{
    if (name.empty()) return std::nullopt;
    return name == "8k" ? RomType::k8 : name == "8kkon" ? RomType::k8_kon : RomType::k16;
}

std::string load_preview_cartridge(const std::string& path, std::optional<RomType> given, MachineConfig& config)
{
    {
        // The recorder has to be in place before the load, because a failed load is explained from
        // its last_failure.
        FileFailureRecorder files(current_file_system());
        const ScopedFileSystem recording(files);
        BlockPool pool;
        // One slack byte, so that an empty file loads as empty.
        const LoadedFile file = load_whole_file(pool, reelcart_file_messages, path, 1);
        if (!file.message.empty())
            return file_problem(files.last_failure(), load_fault(reelcart_file_messages, file, path)).what;
        if (file.length == 0) return "the file is empty";
        config.cartridge.assign(file.block, file.block + file.length);
    }
    const std::optional<RomType> found = cartridge_type_of(config.cartridge);
    if (found && given && *found != *given)
        return std::string("the cartridge is built for --type ") + rom_type_name(*found) + ", not " +
               rom_type_name(*given);
    if (!found && !given)
        return "no reelcart engine in the image to tell its type; give --type 16k, 8k or 8kkon";
    // A reelcart cartridge is a whole number of Mbit, a power of two: any
    // other length was cut short (or added to) on the way.
    const std::size_t size = config.cartridge.size();
    // Only an image with an engine is held to this. size & (size - 1) is zero just for powers of
    // two: 262144 passes, while 393216 leaves 262144 and is refused.
    if (found && (size < 131072 || size > 4194304 || (size & (size - 1)) != 0))
        return "not a whole cartridge: " + std::to_string(size) +
               " bytes, where a reelcart cartridge is 1, 2, 4, 8, 16 or 32 Mbit (131072 bytes to 4 MiB)";
    // The checks above leave at least one type set, and the two equal when both are.
    config.rom_type = found ? *found : *given;
    return check_machine_config(config);
}

PreviewOutcome preview_cartridge(const std::string& rom_path, const std::string& folder, double seconds,
                                 MsxGeneration generation, InterruptCatcher& interrupt)
{
    MachineConfig config;
    config.generation = generation;
    if (std::string problem = load_preview_cartridge(rom_path, std::nullopt, config); !problem.empty())
        return {false, rom_path, std::move(problem), {}};
    Machine machine(config);
    if (!machine.boot()) return {false, rom_path, no_cartridge_header, {}};
    PreviewSettings settings;
    settings.seconds = seconds;
    settings.folder = folder;
    settings.video_name = preview_video_name(rom_path);
    settings.progress_label = "previewing";
    settings.stop_requested = [&interrupt] { return interrupt.interrupted(); };
    PreviewRun run = run_preview(machine, settings);
    // run_preview sets video_path when it opens the video, before the file is whole, so the path
    // is passed on only from a run that neither failed nor was stopped.
    return {run.stopped, std::move(run.failed_file), std::move(run.failure),
            run.failure.empty() && !run.stopped ? std::move(run.video_path) : std::string()};
}
