/*
 * Fakes the three callbacks a make window needs: describing a video, making the cartridge and
 * loading it into the player. An empty string from describe or load means success, other text is
 * the reason for refusal. The make callback holds chain by reference, so chain must outlive the
 * start, while rom is copied.
 */
#include "stand_in_make_chain.h"

#include <QThread>

#include <algorithm>
#include <filesystem>

#include "test_files.h"

MakeWindowStart stand_in_start(StandInChain& chain, const std::string& rom)
{
    MakeWindowStart start;
    start.describe = [](const std::string& path, VideoDescription& description) -> std::string {
        if (path.find("broken") != std::string::npos) return "Invalid data found when processing input";
        description.picture.coded_width = 1280;
        description.picture.coded_height = 720;
        description.picture.duration = 75;
        description.has_sound = true;
        description.sample_rate = 48000;
        description.channels = 2;
        description.sound_codec = "aac";
        return {};
    };
    start.make = [&chain, rom](const MakeWindowChoices& choices, MakeReporter& reporter) {
        chain.asked = choices;
        MakeWindowRun run;
        for (const char* name : {"importing", "sound", "building"}) {
            ProgressSink& sink = reporter.stage(name);
            sink.open_progress();
            // Normally 11 ticks, 0 to 100 in tens. With wait_for_cancel the loop has no other end
            // than a cancel answer, and std::min keeps the reported value at 100 once step has
            // passed it.
            for (int step = 0; step <= 100 || chain.wait_for_cancel; step += 10) {
                if (sink.progress_tick(std::min(step, 100)) == ProgressAnswer::cancel) {
                    run.cancelled = true;
                    return run;
                }
                QThread::msleep(2);
            }
            sink.close_progress();
        }
        // Reached only after all three stages, so a cancelled run carries no cartridge path.
        run.rom_path = rom;
        run.work_folder = std::filesystem::path(rom).parent_path().string();
        run.summary = "1 Mbit 8k cartridge";
        return run;
    };
    start.player.load = [](const std::string& path, std::optional<RomType>, MachineConfig& config) -> std::string {
        config.cartridge = read_file(path);
        return {};
    };
    return start;
}

