// The exact search and the quality search (`trivox convert --quality`) side
// by side on generated signals at the engine's 7033 Hz. Two measures of what
// the cartridge plays against the input:
//   - in band: the PSG staircase of every volume write at its time,
//     band-limited below 3.4 kHz, against the input band-limited the same
//     way, best lag and gain (common/heard_comparison.h): what is heard;
//   - period average: each sample period's mean level under the engine's
//     write timing, the figure earlier versions judged by, which cannot see
//     the mixed states inside a period.
// Both from the converter's model over the whole signal, and in band on the
// test machine too (the engine playing the stream through the table while it
// draws, its PSG log rendered as heard) over the first MACHINE_SECONDS. Then
// the speed as a multiple of real time (processor time, which other work on
// the machine does not inflate) and the peak RSS (taken before the test
// machine runs). Each conversion runs in a child process of its own, so that
// its peak RSS is its own; the searches run in memory here, inputs and
// outputs held whole (memory_bench measures the command, which streams).
// With LONG_SECONDS, a last row converts that much music for speed alone.
//
// Recorded music too, where Debian's packages of it are installed (see
// `recordings`). Any sound files named after the figures (anything FFmpeg's
// libraries read: a WAV, a recording in Ogg Vorbis or MP3, a video's sound;
// mixed to mono and resampled to the engine's rate as make takes a video's
// sound) are measured in their rows too, up to SECONDS of each from its
// start.
//
// usage: quality_bench [SECONDS [MACHINE_SECONDS [LONG_SECONDS [FILE...]]]]   (60, 5 and 0 by default)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <span>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "machine_playback.h"
#include "mode_comparison.h"
#include "quality_search.h"
#include "timed_samples.h"
#include "test_signals.h"
#include "pcm16.h"
#include "sound_track.h"

namespace {

constexpr double rate = 7033.0;

struct Result {
    double period_average = NAN;  // dB
    double in_band = NAN;         // dB, the model
    double machine = NAN;         // dB, in band on the test machine
    double timing = NAN;          // dB, the model's heard signal over what the machine plays differently
    double made = NAN;            // dB, make's path on the test machine
    double gain = NAN;            // heard level per unit of input, on the test machine
    double seconds = 0;        // processor time
    double audio_seconds = 0;  // of the input
    double rss_mib = 0;
};

struct Signal {
    const char* name;
    std::function<std::vector<std::int16_t>(std::size_t)> make;
};

struct OnMachine {
    HeardComparison heard;
    double timing_db = NAN;
};

// The model's in-band signal of a stream over what the machine plays
// differently, sample by sample, in dB: what the engine's uneven sample
// spacing while it draws (502 T-states a block, 69 more at each bitmap
// byte's end, where the model counts 509 throughout) costs any stream made
// without knowing where the pictures will fall. No stream can be heard on
// the machine much above this figure.
double timing_db(std::span<const double> model, std::span<const double> machine)
{
    double mean = 0, n = 0;
    for (std::size_t i = start_left_out; i < model.size(); ++i) mean += model[i], n += 1;
    if (n == 0) return NAN;
    mean /= n;
    double signal = 0, noise = 0;
    for (std::size_t i = start_left_out; i < model.size(); ++i) {
        signal += (model[i] - mean) * (model[i] - mean);
        noise += (machine[i] - model[i]) * (machine[i] - model[i]);
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-30));
}

// In band on the test machine, over the first samples of a stream.
OnMachine on_machine(const std::vector<std::int16_t>& input, std::span<const std::uint8_t> stream,
                     const VolumeTable& table, std::size_t count)
{
    count = std::min(count, stream.size());
    const MachinePlayback played = play_on_test_machine(stream.first(count), table);
    if (played.in_band.size() < count) return {};
    const std::vector<double> machine(played.in_band.begin(), played.in_band.begin() + static_cast<std::ptrdiff_t>(count));
    const std::vector<double> model = heard_levels(stream.first(count), table);
    return {in_band(std::span(input).first(count), machine), timing_db(model, machine)};
}

void search(const std::vector<std::int16_t>& input, bool quality, std::vector<std::uint8_t>& stream, VolumeTable& table,
            EngineVariant engine = EngineVariant::standard)
{
    if (quality) {
        SilentProgress progress;
        QualityConversion out;
        convert_for_quality(input, progress, out, write_delays(engine));
        stream = std::move(out.stream);
        table = out.table;
    } else {
        exact_search(input, stream, table);
    }
}

// make's path, in band on the test machine: the input taken at the moments
// each sample is heard as make's engine plays while it draws (as make takes a
// video's sound, importer/timed_samples.h), searched, played, and heard at
// even moments of the machine's time against the input. The input's
// samples stand every 509 T-states here.
double make_path_db(std::span<const std::int16_t> input, std::size_t count, bool quality)
{
    count = std::min(count, input.size());
    // The playback's timing is the same for any stream of that length. (Each
    // search's child works it out after its peak RSS is taken, so that the
    // figure stays the search's own.)
    const MachinePlayback timing =
        play_on_test_machine(std::vector<std::uint8_t>(count, 0), VolumeTable{}, EngineVariant::make);
    std::vector<double> moments = heard_moments(send_seconds(timing), 1.0 / engine_samples_per_second);
    if (moments.size() < count) return NAN;
    moments.resize(count);
    const std::vector<float> source(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
    const std::vector<float> timed = samples_at_times(source, engine_samples_per_second, moments, 3400.0);
    std::vector<std::int16_t> target(count);
    for (std::size_t i = 0; i < count; ++i)
        target[i] = static_cast<std::int16_t>(std::clamp(std::lround(timed[i]), -32768L, 32767L));
    std::vector<std::uint8_t> stream;
    VolumeTable table{};
    search(target, quality, stream, table, EngineVariant::make);
    std::vector<double> heard = heard_in_even_time(play_on_test_machine(stream, table, EngineVariant::make));
    heard.resize(std::min(heard.size(), count));
    const std::size_t heard_count = heard.size();
    return in_band(input.first(heard_count), std::move(heard)).snr_db;
}

Result convert(const Signal& signal, std::size_t n, std::size_t machine_count, bool quality, bool measure)
{
    const std::vector<std::int16_t> input = signal.make(n);
    const std::clock_t start = std::clock();
    std::vector<std::uint8_t> stream;
    VolumeTable table{};
    search(input, quality, stream, table);
    Result result;
    result.seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    result.audio_seconds = static_cast<double>(input.size()) / rate;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    result.rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (!measure) return result;
    result.period_average = period_average_snr_db(input, stream, table);
    result.in_band = in_band(input, stream, table).snr_db;
    const OnMachine machine = on_machine(input, stream, table, machine_count);
    result.machine = machine.heard.snr_db;
    result.gain = machine.heard.gain;
    result.timing = machine.timing_db;
    result.made = make_path_db(input, machine_count, quality);
    return result;
}

Result in_child(const Signal& signal, std::size_t n, std::size_t machine_count, bool quality, bool measure = true)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        const Result result = convert(signal, n, machine_count, quality, measure);
        if (write(pipe_ends[1], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) _exit(1);
        _exit(0);
    }
    close(pipe_ends[1]);
    Result result;
    if (read(pipe_ends[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result.seconds = NAN;
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    return result;
}

// Recorded music, from Debian's packages of two games' soundtracks
// (`bash scripts/install-deps --recordings`), measured when installed.
constexpr const char* recordings[] = {
    "/usr/share/scummvm/drascula/audio/track1.ogg",
    "/usr/share/scummvm/drascula/audio/track2.ogg",
    "/usr/share/games/singularity/music/Nebula.ogg",
    "/usr/share/games/singularity/music/Through Space.ogg",
};

// The same music 40 dB down: its peak at -40 dBFS.
std::vector<std::int16_t> quiet(std::vector<std::int16_t> loud)
{
    int peak = 1;
    for (std::int16_t s : loud) peak = std::max(peak, std::abs(static_cast<int>(s)));
    const double scale = 327.67 / peak;
    for (std::int16_t& s : loud) s = static_cast<std::int16_t>(std::lround(s * scale));
    return loud;
}

// The first count samples of a sound file at the engine's rate; empty when
// it has no sound FFmpeg reads.
std::vector<std::int16_t> file_samples(const std::string& path, std::size_t count)
{
    SoundTrack track;
    if (!read_sound_track(path, 0.0, static_cast<double>(count) / rate + 0.1, engine_sample_rate, track).empty() ||
        !track.present)
        return {};
    return to_pcm16(track.samples, std::min(count, track.samples.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const double machine_seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const double long_seconds = argc > 3 ? std::atof(argv[3]) : 0.0;
    const auto n = static_cast<std::size_t>(seconds * rate);
    const auto machine_count = static_cast<std::size_t>(machine_seconds * rate);
    std::vector<Signal> signals{
        {"music-like", [](std::size_t count) { return test_signals::music_like(count, rate); }},
        {"speech-like", [](std::size_t count) { return test_signals::speech_like(count, rate); }},
        {"drum-like", [](std::size_t count) { return test_signals::drum_like(count, rate); }},
        {"chirp", [](std::size_t count) { return test_signals::sine_sweep(count, rate); }},
        {"quiet music", [](std::size_t count) { return quiet(test_signals::music_like(count, rate)); }},
    };
    std::vector<std::string> names;
    for (const char* recording : recordings)
        if (access(recording, R_OK) == 0) names.emplace_back(recording);
    const bool recorded = !names.empty();
    for (int k = 4; k < argc; ++k) names.emplace_back(argv[k]);
    for (const std::string& name : names) {
        if (file_samples(name, 1).empty()) {
            std::fprintf(stderr, "quality_bench: %s: no sound FFmpeg reads\n", name.c_str());
            return 1;
        }
        const std::string& path = name;
        const std::size_t slash = name.find_last_of('/');
        signals.push_back({name.c_str() + (slash == std::string::npos ? 0 : slash + 1),
                           [path](std::size_t count) { return file_samples(path, count); }});
    }
    std::printf("quality_bench: %.0f s of each signal at %.0f Hz (%zu samples).\n"
                "in band: the PSG staircase of every write at its time, low-passed at 3.4 kHz, against the\n"
                "input band-limited the same way (best lag and gain) - the model over the whole signal, and\n"
                "on the test machine (MSX: the engine playing while it draws, its PSG log) over the first %.0f s;\n"
                "avg: each sample period's mean level under the write timing (the earlier measure), best gain.\n"
                "The first 0.3 s (the rise from the engine's silent start) are left out of all three.\n\n",
                seconds, rate, n, machine_seconds);
    std::printf("%-17s | %8s %8s %8s %7s %7s | %8s %8s %8s %7s %7s %6s | %7s %7s | %6s %6s\n", "", "exact", "exact",
                "exact", "exact", "exact", "quality", "quality", "quality", "quality", "quality", "", "exact", "quality",
                "exact", "qual.");
    std::printf("%-17s | %8s %8s %8s %7s %7s | %8s %8s %8s %7s %7s %6s | %7s %7s | %6s %6s\n", "input", "avg dB",
                "band dB", "MSX dB", "timing", "make dB", "avg dB", "band dB", "MSX dB", "timing", "make dB", "gain",
                "xRT", "xRT", "MiB", "MiB");
    for (const Signal& signal : signals) {
        const Result exact = in_child(signal, n, machine_count, false);
        const Result quality = in_child(signal, n, machine_count, true);
        std::printf("%-17s | %8.1f %8.1f %8.1f %7.1f %7.1f | %8.1f %8.1f %8.1f %7.1f %7.1f %6.2f | %7.1f %7.1f | %6.1f "
                    "%6.1f\n",
                    signal.name, exact.period_average, exact.in_band, exact.machine, exact.timing, exact.made,
                    quality.period_average, quality.in_band, quality.machine, quality.timing, quality.made, quality.gain,
                    exact.audio_seconds / exact.seconds, quality.audio_seconds / quality.seconds, exact.rss_mib,
                    quality.rss_mib);
    }
    if (long_seconds > 0) {
        const auto long_n = static_cast<std::size_t>(long_seconds * rate);
        const Result exact = in_child(signals[0], long_n, 0, false, false);
        const Result quality = in_child(signals[0], long_n, 0, true, false);
        std::printf("%-17s | %8s %8s %8s %7s %7s | %8s %8s %8s %7s %7s %6s | %7.1f %7.1f | %6.1f %6.1f\n",
                    "music, long", "", "", "", "", "", "", "", "", "", "", "", exact.audio_seconds / exact.seconds,
                    quality.audio_seconds / quality.seconds, exact.rss_mib, quality.rss_mib);
    }
    std::printf("\ntiming: on the MSX, the model's in-band signal of the same stream over what the machine\n"
                "plays differently (its samples' uneven spacing while it draws): no stream made without knowing\n"
                "where the pictures fall is heard on the MSX much above it.\n"
                "make: make's path on the MSX: the input taken at the moments its samples are heard while make's\n"
                "engine draws (as make takes a video's sound), heard at even moments of the machine's time, every\n"
                "tick kept (the MSX column cuts the standard engine's tick interrupts out; make's sends a sample in\n"
                "each).\n"
                "gain: the quality search's heard level per unit of input on the MSX (the exact search's is 1).\n"
                "Goals (MSX, in band): quality >= 30 dB on music-like, >= 29 dB on recorded music, >= 27 dB on\n"
                "speech-like, >= 10 dB above exact on those, >= 8 dB above exact on every other input; >= 10x\n"
                "real time. Peak RSS here is the search's in memory; memory_bench measures the command on an\n"
                "hour (goal < 50 MiB).\n");
    if (!recorded)
        std::printf("No recorded music measured: `bash scripts/install-deps --recordings` installs some.\n");
    return 0;
}
