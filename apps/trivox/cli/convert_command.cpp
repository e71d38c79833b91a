// trivox convert [--quality [--paced]] [--resample] WAV: the dialog's convert button, from a terminal, with the
// outputs replaced together and WAVs from pipes read too. The conversion
// tells its result in Japanese, as the dialog shows it; this file says it in
// English on standard error, or the summary on standard output.
#include "convert_command.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "command_messages.h"
#include "conversion_messages.h"
#include "conversion_texts.h"
#include "engine_timing.h"
#include "file_failure_recorder.h"
#include "kept_message.h"
#include "file_messages.h"
#include "interrupt_signal.h"
#include "run_conversion.h"
#include "media_functions.h"
#include "terminal_progress.h"

namespace {

constexpr const char* program = "trivox";

// The command-line parser writes straight into these fields and convert() reads them afterwards.
// Nothing here ties paced to quality; the parser enforces that.
struct ConvertOptions {
    std::string wav_path;
    bool quality = false;
    bool paced = false;
    bool resample = false;
};

// Called from the conversion's wav_read callback with the WAV as read, so these lines can appear
// even when the conversion fails later.
void tell_what_was_read(const std::string& path, const WavContents& wav, bool resampling)
{
    if (wav.streamed_length)
        report_note(program, path,
                    "the data length is a streaming mark (the WAV was written to a pipe); "
                    "read the samples to the end of the file");
    if (wav.pad_byte_skipped)
        report_note(program, path, "stepped over the pad byte behind a chunk of odd size");
    // The pace warning describes playing the WAV at its own rate, which no longer applies once it
    // is converted to the engine's.
    if (resampling) return;
    if (const std::string warning = sample_rate_warning(wav.format.sample_rate); !warning.empty())
        report_warning(program, path, warning);
}

// Sorts a failure into one of three reports, and the order of the tests matters: a refused WAV
// first, then an output that could not be written, then other file trouble. Only the first joins
// the dialog's own message to the English text; the other two take their words from the recorded
// file failure.
void report_failure(const std::string& path, const std::string& message, const ConversionReport& report,
                    const FileFailureRecorder& files)
{
    if (report.wav.fault != WavFault::none) {
        report_problem(program, path, with_dialog_text(wav_fault_text(report.wav), message));
        return;
    }
    const FileProblem problem = file_problem(files.last_failure(), report.fault);
    if (!report.failed_output.empty()) {
        report_problem(program, report.failed_output,
                       problem.what + "; no output was changed, earlier ones are kept as they were");
        return;
    }
    report_problem(program, problem.file, problem.what);
}

// Returns the exit status: 2 for a name without the .wav ending, 1 for a failed or cancelled run,
// 0 for success. The callbacks below hold references to locals and to the options, so all of these
// must outlive the run.
int convert(const ConvertOptions& options)
{
    const std::string& path = options.wav_path;
    if (!has_wav_suffix(path)) {
        report_problem(program, path, with_dialog_text("the name must end in .wav", not_a_wave_path_message));
        return 2;
    }
    // In place before the conversion starts, so that Ctrl-C cancels it. The returns after the run
    // go through exit_code_or_die(), which ends the program by SIGINT after an interrupt and
    // otherwise gives the status passed in.
    InterruptCatcher interrupts;
    // The recorder is built on the file system in force before the next line puts the recorder in
    // its place. Locals are destroyed in reverse, so the scope ends while the recorder still
    // exists.
    FileFailureRecorder files(current_file_system());
    const ScopedFileSystem recording(files);
    TerminalProgressSink progress("converting");
    KeptMessage message;
    ConversionOptions how;
    how.wav_reading = WavReading::tolerant;
    how.replace_outputs_together = true;
    how.quality_search = options.quality;
    how.engine = options.paced ? EngineVariant::make : EngineVariant::standard;
    // The media functions are asked for only with --resample, so a plain conversion does not
    // depend on them.
    if (options.resample) {
        const MediaFunctions* media = media_functions(program);
        if (media == nullptr) return 1;
        how.resample_rate = engine_sample_rate;
        // media is captured by value because the variable ends with this block, before the
        // conversion calls the function.
        how.open_resampler = [media](std::uint32_t from_rate) {
            return media->open_pcm_resampler(static_cast<int>(from_rate), engine_sample_rate);
        };
    }
    how.wav_read = [&](const WavContents& wav) { tell_what_was_read(path, wav, options.resample); };
    ConversionReport report;
    const bool finished = run_conversion_with_options(path, progress, message, how, report);

    // Tested before finished, so that a cancelled run is reported as cancelled and not as a file
    // failure.
    if (report.cancelled) {
        report_problem(program, path, with_dialog_text("cancelled; nothing was written", cancelled_message));
        return interrupts.exit_code_or_die(1);
    }
    if (!finished) {
        report_failure(path, message.text(), report, files);
        return interrupts.exit_code_or_die(1);
    }
    // report.wav describes the file as read, report.searched the samples that were converted;
    // after resampling their rates and counts differ.
    const WavContents& searched = report.searched;
    // A rate of 0 would divide by zero, so the length is then given as 0.0; 70330 samples at 7033
    // Hz give 10.0 seconds.
    const double seconds = searched.format.sample_rate == 0
                               ? 0.0
                               : searched.sample_count / static_cast<double>(searched.format.sample_rate);
    // Equal rates mean nothing was resampled, so --resample on a WAV already at the engine's rate
    // adds no remark.
    const std::string resampled = report.wav.format.sample_rate == searched.format.sample_rate
                                      ? ""
                                      : " (resampled from " + std::to_string(report.wav.format.sample_rate) + " Hz)";
    // The quality search scales the sound to the levels the PSG has most of.
    char gain[64] = "";
    // A gain of 2.00 is shown as +6.0 dB, from 20 * log10(2). The logarithm needs a positive gain,
    // so anything else is shown as 0.0 dB.
    if (options.quality)
        std::snprintf(gain, sizeof gain, "; quality search at gain %.2f (%+.1f dB)", report.quality_gain,
                      report.quality_gain > 0 ? 20 * std::log10(report.quality_gain) : 0.0);
    std::printf("%s: %d samples at %u Hz%s (%.1f s) converted into %s, %s and %s%s\n", path.c_str(),
                searched.sample_count, searched.format.sample_rate, resampled.c_str(), seconds,
                report.outputs.preview.c_str(), report.outputs.stream.c_str(), report.outputs.table.c_str(), gain);
    // Flushed before exit_code_or_die(), since a process ended by a signal would lose the buffered
    // summary.
    std::fflush(stdout);
    return interrupts.exit_code_or_die(0);
}

}  // namespace

// Only registers the command: convert() runs later, from the callback, once the line has been
// parsed.
void add_convert_command(ProgramCommandLine& line)
{
    // The parser keeps the addresses of these fields and the callback runs after this function has
    // returned, so the callback's copy of the shared pointer keeps them alive.
    auto options = std::make_shared<ConvertOptions>();
    CLI::App* command = line.add_command(
        "convert", "Convert a PCM WAV file (8 or 16 bits, mono or stereo) into the sound stream of a cartridge.",
        [options] { return convert(*options); });
    line.required(command->add_option("WAV", options->wav_path, "the WAV file, named NAME.wav"))->type_name("");
    // Kept in a variable because --paced names it below. disable_flag_override() makes CLI11
    // refuse a value written on the flag, such as --quality=false.
    CLI::Option* quality =
        command->add_flag("--quality", options->quality,
                          "search for what the cartridge really plays: a table chosen for the signal and the "
                          "best stream through it, with the engine's write timing modelled; the same files in "
                          "the same formats, NAME_test.wav then the cartridge's sound as heard (every volume "
                          "write at its time, band-limited below 3.4 kHz); the summary says the gain used")
            ->disable_flag_override();
    // needs(quality) rejects --paced alone while the line is parsed, so convert() does not see
    // paced without quality.
    command->add_flag("--paced", options->paced,
                      "with --quality: for a cartridge built with reelcart build --blocks paced (as reelcart "
                      "make builds them), whose engine writes a sample's three volumes sooner one after "
                      "the other; the search and NAME_test.wav follow that engine")
        ->disable_flag_override()
        ->needs(quality);
    command->add_flag("--resample", options->resample,
                      "resample a WAV at another rate to the engine's " + std::to_string(engine_sample_rate) +
                          " Hz before the search, so that it plays at its pitch")
        ->disable_flag_override();
    // These promises rest on convert(): replace_outputs_together stands behind the outputs
    // changing together, and the exit statuses are its return values. A change there has to be
    // repeated here.
    command->footer(
        std::string("Writes, as the dialog's convert button does:\n"
        "  NAME_test.wav  beside the WAV: how the sound will play (16-bit mono)\n"
        "  NAME.bin       beside the WAV: the sound stream, one byte per sample\n"
        "  psgtable.bin   in the current folder: the 256 PSG volume triples\n"
        "All three are written first and then put in place together; if one fails,\n"
        "the earlier outputs stay as they were. Rename NAME.bin to sound.bin beside\n"
        "psgtable.bin for reelcart.\n"
        "\n"
        "The cartridge plays ") + std::to_string(engine_sample_rate) + " samples a second; a WAV at another rate plays\n"
        "too fast or too slow (a warning says so); --resample converts it first.\n"
        "\n"
        "A progress bar is shown on standard error when it is a terminal. Ctrl-C\n"
        "cancels: nothing is written, and trivox ends by SIGINT (status 130 in a\n"
        "shell), so a calling loop stops too.\n"
        "Exit status: 0 converted, 1 failed, 2 wrong command line.");
}
