/*
 * Runs a booted machine for a set number of ticks and writes its pictures, sound, contact sheet
 * and video. Each tick clocks the machine, reads the engine's counters, turns the PSG log into
 * samples and then feeds the video and the pictures from the same machine state. The samples
 * gather in the run's result, from which the video takes each tick's share and sound.wav the whole
 * at the end. A failure or a stop returns at once with the result as far as it got.
 */
#include "preview_run.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "command_messages.h"
#include "contact_sheet.h"
#include "engine_images.h"
#include "file_failure_recorder.h"
#include "media_functions.h"
#include "terminal_progress.h"
#include "preview_output_folder.h"
#include "preview_sound.h"
#include "psg_wav.h"
#include "screen_frame.h"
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
    // The counter's value at this moment is the starting point, so frames drawn before the object
    // was made are not counted.
    explicit DrawnFrameCounter(const Machine& machine)
        : machine_(machine), counters_(engine_playback_counters()), frames_left_(word(counters_.frames_left))
    {
    }
    void after_tick()
    {
        // A fall from 100 to 98 adds 2, so several frames drawn in one tick all count.
        const std::uint16_t left_now = word(counters_.frames_left);
        if (left_now < frames_left_) {
            drawn_ += frames_left_ - left_now;
        } else if (left_now > frames_left_) {
            // A rise means the counter was loaded again, and the frames since then are what is
            // missing from the full count: with frame_count 100 and 99 left, 1 is added. Without
            // the test for count >= left_now a negative difference would lower the total.
            const std::uint16_t count = word(counters_.frame_count);
            drawn_ += count >= left_now ? count - left_now : 0;
        }
        frames_left_ = left_now;
    }
    std::uint64_t drawn() const { return drawn_; }

private:
    // Low byte first, as the Z80 stores words: 0x34 followed by 0x12 reads as 0x1234.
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
    // Call this right after the write that failed, as it takes the recorder's last failure for the
    // reason.
    const FileProblem problem =
        file_problem(files.last_failure(), file_fault(reelcart_file_messages, FileError::cannot_create, path));
    run.failed_file = problem.file;
    run.failure = problem.what;
}

// The video of a run: each tick's frame, scaled, with that tick's sound,
// written to NAME.mp4.part and renamed when whole, so that a run that stops
// leaves an earlier video as it was.
class PreviewVideo {
public:
    // Empty on success, else what is wrong (run.video_path names the file).
    std::string open(const MachineConfig& config, const PreviewSettings& settings, PreviewRun& run)
    {
        scale_ = settings.video_scale;
        // Set before anything can fail, so that the caller reports the video by its final name and
        // not by the .part name.
        run.video_path = (std::filesystem::path(settings.folder) / settings.video_name).string();
        part_path_ = run.video_path + ".part";
        const MediaFunctions* media = media_functions("reelcart");
        if (media == nullptr) return "cannot be written without the media module";
        VideoFileFormat format;
        format.width = (256 + 2 * screen_border_x) * scale_;
        format.height = (192 + 2 * screen_border_y) * scale_;
        run.video_width = format.width;
        run.video_height = format.height;
        // One picture a tick, on the machine's own clock.
        format.picture_seconds_num = static_cast<int>(config.hz == 50 ? frame_tstates_50hz : frame_tstates_60hz);
        format.picture_seconds_den = static_cast<int>(msx_clock_hz);
        format.container = "mp4";
        format.video_codec = "libx264";
        format.pixel_scale = scale_;
        format.audio_codec = "aac";
        format.sample_rate = preview_sound_rate;
        format.channels = 1;
        format.audio_bit_rate = 192000;
        format.encode_behind = true;
        std::string error;
        writer_ = media->open_video_file(part_path_, format, error);
        return error;
    }
    std::string add(const RgbImage& frame, std::span<const std::int16_t> sound)
    {
        samples_.resize(sound.size());
        // Full scale maps to -1.0 up to just below 1.0: -32768 gives -1.0 and 16384 gives 0.5.
        // samples_ is a member so that its storage is reused from tick to tick.
        for (std::size_t k = 0; k < sound.size(); ++k) samples_[k] = static_cast<float>(sound[k]) / 32768.0f;
        if (std::string error = writer_->add_sound(samples_); !error.empty()) return error;
        return writer_->add_picture(frame.rgb.data());
    }
    std::string finish(const std::string& path)
    {
        std::string error = writer_->finish();
        // The writer is let go before the rename, whether or not finishing worked; a file that
        // failed to finish is never renamed over an earlier video.
        writer_.reset();
        if (!error.empty()) return error;
        std::error_code renamed;
        std::filesystem::rename(part_path_, path, renamed);
        return renamed ? "cannot be put in place: " + system_reason(renamed.value()) : "";
    }
    // Clears up after each early return of run_preview. After a successful finish the .part file
    // has already been renamed, so there is nothing to remove and the error is ignored. An empty
    // part_path_ means that open was not called.
    ~PreviewVideo()
    {
        if (part_path_.empty()) return;
        writer_.reset();
        std::error_code ignored;
        std::filesystem::remove(part_path_, ignored);
    }

private:
    int scale_ = 1;
    std::string part_path_;
    std::unique_ptr<VideoFileWriter> writer_;
    std::vector<float> samples_;
};

}  // namespace

std::string contact_sheet_path(const std::string& folder)
{
    return (std::filesystem::path(folder) / "contact.png").string();
}

PreviewRun run_preview(Machine& machine, const PreviewSettings& settings)
{
    PreviewRun run;
    if (std::string problem = prepare_preview_folder(settings.folder); !problem.empty()) {
        run.failed_file = settings.folder;
        run.failure = std::move(problem);
        return run;
    }
    // Installed before the first picture is written, because note_failure explains a failed write
    // from what this recorder saw.
    FileFailureRecorder files(current_file_system());
    const ScopedFileSystem recording(files);
    TerminalProgressBar progress(settings.progress_label);
    const MachineConfig& config = machine.config();
    // A tick is one frame of the machine; the run lasts seconds x hz of them,
    // counted from power-on.
    const std::uint64_t frame = config.hz == 50 ? frame_tstates_50hz : frame_tstates_60hz;
    // Rounding up keeps a very short run from having no ticks: 0.01 seconds at 60 Hz is 0.6 and
    // becomes 1.
    run.ticks = static_cast<std::uint64_t>(std::ceil(settings.seconds * config.hz));
    DrawnFrameCounter frames(machine);
    PreviewVideo video;
    if (!settings.video_name.empty())
        if (std::string problem = video.open(config, settings, run); !problem.empty()) {
            run.failed_file = run.video_path;
            run.failure = std::move(problem);
            return run;
        }
    ContactSheet contact;
    // The sound is rendered after every tick and that tick's PSG log dropped,
    // so that memory stays small however long the run.
    PreviewSound sound;
    for (std::uint64_t tick = 1; tick <= run.ticks; ++tick) {
        const std::uint64_t writes_before = machine.vdp().data_writes();
        // The target is counted from power-on and not from the last tick, so running a little past
        // one tick shortens the next instead of adding up. The test also keeps the unsigned
        // subtraction from wrapping when the clock is already past the target.
        if (machine.clock() < tick * frame) machine.run_for(tick * frame - machine.clock());
        if (machine.vdp().data_writes() != writes_before) ++run.ticks_with_vram_writes;
        frames.after_tick();
        // The log is counted and rendered before clear_log empties it; after that this tick's
        // writes are gone.
        for (const PsgWrite& write : machine.psg().log())
            run.samples_played += write.reg == psg_channel_a_volume ? 1 : 0;
        // Marks where this tick's samples start in run.sound, so that the video gets only those
        // and not the whole run again.
        const std::size_t heard_before = run.sound.size();
        sound.render(machine.psg().log(), machine.clock(), run.sound);
        machine.psg().clear_log();
        const bool second = tick % static_cast<std::uint64_t>(config.hz) == 0;
        // The frame is rendered only when the contact sheet or the video needs it, which without a
        // video is once a second.
        if (second || !settings.video_name.empty()) {
            const RgbImage shown = render_screen_frame(machine.vdp());
            if (second) contact.add(shown, static_cast<int>(tick / static_cast<std::uint64_t>(config.hz)));
            if (!settings.video_name.empty())
                if (std::string problem = video.add(shown, std::span(run.sound).subspan(heard_before));
                    !problem.empty()) {
                    run.failed_file = run.video_path;
                    run.failure = std::move(problem);
                    return run;
                }
        }
        if (tick % static_cast<std::uint64_t>(settings.every) == 0) {
            // run.pictures is both the count and the next index, and goes up only after a
            // successful write. With every at 60, tick 60 writes frame-00000.png and tick 120
            // frame-00001.png.
            const std::string path = preview_picture_path(settings.folder, run.pictures);
            if (const std::string message = write_png(render_screen2(machine.vdp()), path); !message.empty()) {
                note_failure(run, path, files);
                return run;
            }
            ++run.pictures;
        }
        progress.show(100.0 * static_cast<double>(tick) / static_cast<double>(run.ticks));
        // A stop skips all that follows the loop: pictures already written stay, no sound.wav or
        // contact sheet is written, and the unfinished video is removed by its destructor.
        if (settings.stop_requested && settings.stop_requested()) {
            run.stopped = true;
            return run;
        }
    }
    run.frames_drawn = frames.drawn();
    // Brings the samples the low-pass still holds back, so it has to come before sound.wav is
    // written.
    sound.finish(machine.clock(), run.sound);
    progress.finish(true);
    const std::string wav_path = (std::filesystem::path(settings.folder) / "sound.wav").string();
    if (const std::string message = write_wav(run.sound, preview_sound_rate, wav_path); !message.empty()) {
        note_failure(run, wav_path, files);
        return run;
    }
    // A run shorter than a second never reaches a whole one, so it has no contact sheet: 0.5
    // seconds at 60 Hz ends at tick 30.
    if (!contact.empty()) {
        const std::string path = contact_sheet_path(settings.folder);
        if (const std::string message = write_png(contact.compose(), path); !message.empty()) {
            note_failure(run, path, files);
            return run;
        }
    }
    // The video is put in place last, so a failure here leaves the pictures, sound.wav and the
    // contact sheet written.
    if (!settings.video_name.empty())
        if (std::string problem = video.finish(run.video_path); !problem.empty()) {
            run.failed_file = run.video_path;
            run.failure = std::move(problem);
        }
    return run;
}
