#include "preview_run.h"

#include <cmath>
#include <filesystem>

#include "engine_images.h"
#include "file_failure_recorder.h"
#include "terminal_progress.h"
#include "preview_output_folder.h"
#include "psg_wav.h"
#include "screen_image.h"

namespace {

// The engine sends one sample as three volume writes, channel A first, so
// the writes to A's volume register count the samples.
constexpr std::uint8_t psg_channel_a_volume = 8;

// Counts the frames the engine draws from its RAM counters: every DrawFrame
// counts frames_left down by one; a replay (or the start) loads it with
// frame_count again.
class DrawnFrameCounter {
public:
    explicit DrawnFrameCounter(const Machine& machine)
        : machine_(machine), counters_(engine_playback_counters()), frames_left_(word(counters_.frames_left))
    {
    }
    void after_tick()
    {
        const std::uint16_t left_now = word(counters_.frames_left);
        if (left_now < frames_left_) {
            drawn_ += frames_left_ - left_now;
        } else if (left_now > frames_left_) {
            const std::uint16_t count = word(counters_.frame_count);
            drawn_ += count >= left_now ? count - left_now : 0;
        }
        frames_left_ = left_now;
    }
    std::uint64_t drawn() const { return drawn_; }

private:
    std::uint16_t word(std::uint16_t address) const
    {
        return static_cast<std::uint16_t>(machine_.read_ram(address) |
                                          machine_.read_ram(static_cast<std::uint16_t>(address + 1)) << 8);
    }
    const Machine& machine_;
    EnginePlaybackCounters counters_;
    std::uint16_t frames_left_;
    std::uint64_t drawn_ = 0;
};

// A file the preview writes failed: which one and why.
void note_failure(PreviewRun& run, const std::string& path, const FileFailureRecorder& files)
{
    const FileProblem problem =
        file_problem(files.last_failure(), file_fault(reelcart_file_messages, FileError::cannot_create, path));
    run.failed_file = problem.file;
    run.failure = problem.what;
}

}  // namespace

PreviewRun run_preview(Machine& machine, const PreviewSettings& settings)
{
    PreviewRun run;
    if (std::string problem = prepare_preview_folder(settings.folder); !problem.empty()) {
        run.failed_file = settings.folder;
        run.failure = std::move(problem);
        return run;
    }
    FileFailureRecorder files(current_file_system());
    const ScopedFileSystem recording(files);
    TerminalProgressBar progress(settings.progress_label);
    const MachineConfig& config = machine.config();
    // A tick is one frame of the machine; the run lasts seconds x hz of them,
    // counted from power-on.
    const std::uint64_t frame = config.hz == 50 ? frame_tstates_50hz : frame_tstates_60hz;
    run.ticks = static_cast<std::uint64_t>(std::ceil(settings.seconds * config.hz));
    DrawnFrameCounter frames(machine);
    // The sound is sampled after every tick and that tick's PSG log dropped,
    // so that memory stays small however long the run.
    PsgVolumeSampler sampler;
    for (std::uint64_t tick = 1; tick <= run.ticks; ++tick) {
        const std::uint64_t writes_before = machine.vdp().data_writes();
        if (machine.clock() < tick * frame) machine.run_for(tick * frame - machine.clock());
        if (machine.vdp().data_writes() != writes_before) ++run.ticks_with_vram_writes;
        frames.after_tick();
        for (const PsgWrite& write : machine.psg().log())
            run.samples_played += write.reg == psg_channel_a_volume ? 1 : 0;
        sampler.feed(machine.psg().log(), machine.clock(), run.sound);
        machine.psg().clear_log();
        if (tick % static_cast<std::uint64_t>(settings.every) == 0) {
            const std::string path = preview_picture_path(settings.folder, run.pictures);
            if (const std::string message = write_png(render_screen2(machine.vdp()), path); !message.empty()) {
                note_failure(run, path, files);
                return run;
            }
            ++run.pictures;
        }
        progress.show(100.0 * static_cast<double>(tick) / static_cast<double>(run.ticks));
        if (settings.stop_requested && settings.stop_requested()) {
            run.stopped = true;
            return run;
        }
    }
    run.frames_drawn = frames.drawn();
    progress.finish(true);
    const std::string wav_path = (std::filesystem::path(settings.folder) / "sound.wav").string();
    if (const std::string message = write_wav(run.sound, wav_sample_rate, wav_path); !message.empty())
        note_failure(run, wav_path, files);
    return run;
}
