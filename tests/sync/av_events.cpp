#include "av_events.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "cartridge_type.h"
#include "engine_16k.h"
#include "engine_images.h"
#include "make_engine_16k.h"
#include "heard_band.h"
#include "heard_sound.h"
#include "machine.h"
#include "psg_wav.h"
#include "video_clip_writer.h"

namespace {

bool in_event(const EventClip& clip, double t)
{
    if (t < clip.first) return false;
    return std::fmod(t - clip.first, clip.period) < clip.length;
}

// The share of the screen's pixels that show white (colour 15), read from
// VRAM in SCREEN 2's layout (names at 0x1800, patterns at 0, colours at 0x2000).
double white_share(const Vdp& vdp)
{
    const auto& vram = vdp.vram();
    int white = 0;
    for (int cell = 0; cell < 768; ++cell) {
        const int character = (cell / 256) * 256 + vram[static_cast<std::size_t>(0x1800 + cell)];
        for (int line = 0; line < 8; ++line) {
            const auto at = static_cast<std::size_t>(character * 8 + line);
            const int set = std::popcount(static_cast<unsigned>(vram[at]));
            const std::uint8_t colours = vram[0x2000 + at];
            white += (colours >> 4 == 15 ? set : 0) + ((colours & 15) == 15 ? 8 - set : 0);
        }
    }
    return white / (256.0 * 192.0);
}

// The moments a sampled level rises through half its step, each found
// between the two samples around it. A rise counts once the level has stayed
// below a quarter for a second since the last one, so that the ripple of a
// beep or a flash being drawn is not taken for another event.
std::vector<double> rises(const std::vector<double>& level, double step, double first_time, double interval)
{
    std::vector<double> moments;
    const auto quiet_needed = static_cast<std::size_t>(1.0 / interval);
    std::size_t quiet = quiet_needed;
    bool armed = true;
    for (std::size_t i = 1; i < level.size(); ++i) {
        if (armed && level[i - 1] < step / 2.0 && level[i] >= step / 2.0) {
            const double fraction = (step / 2.0 - level[i - 1]) / (level[i] - level[i - 1]);
            moments.push_back(first_time + (static_cast<double>(i - 1) + fraction) * interval);
            armed = false;
        }
        quiet = level[i] < step / 4.0 ? quiet + 1 : 0;
        armed = armed || quiet >= quiet_needed;
    }
    return moments;
}

MachineConfig msx1(const std::vector<std::uint8_t>& rom, RomType type, int hz)
{
    MachineConfig config;
    config.rom_type = type;
    config.hz = hz;
    config.cartridge = rom;
    return config;
}

}  // namespace

std::vector<double> beep_offsets(const EventTimes& times)
{
    std::vector<double> out;
    for (const double flash : times.flashes) {
        double best = 1e9;
        for (const double beep : times.beeps)
            if (std::fabs(beep - flash) < std::fabs(best)) best = beep - flash;
        out.push_back(best);
    }
    return out;
}

std::string write_event_clip(const std::string& path, const EventClip& clip, bool with_sound)
{
    ClipFormat format;
    format.width = 320;
    format.height = 240;
    format.frames_per_second = 30;
    format.frame_count = static_cast<int>(clip.seconds * format.frames_per_second);
    format.video_codec = "libx264";
    format.audio_codec = with_sound ? "aac" : "";
    format.sample_rate = 44100;
    format.channels = 1;
    const double fps = format.frames_per_second;
    const double rate = format.sample_rate;
    return write_video_clip(
        path, format,
        [&](int index, RgbPicture& picture) {
            std::fill(picture.rgb.begin(), picture.rgb.end(), in_event(clip, index / fps) ? 255 : 0);
            if (clip.moving) {
                // 32 pixels square, a pixel further each frame, along the top.
                const int left = index % (picture.width - 32);
                for (int y = 16; y < 48; ++y)
                    for (int x = left; x < left + 32; ++x)
                        for (int c = 0; c < 3; ++c)
                            picture.rgb[static_cast<std::size_t>((y * picture.width + x) * 3 + c)] = 128;
            }
        },
        [&](int, long long n) {
            const double t = static_cast<double>(n) / rate;
            return in_event(clip, t) ? 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * t) : 0.0;
        });
}

EventTimes play_events(const std::vector<std::uint8_t>& rom, RomType type, int hz, double seconds)
{
    Machine machine(msx1(rom, type, hz));
    const std::uint64_t frame = hz == 50 ? frame_tstates_50hz : frame_tstates_60hz;
    const auto frames = static_cast<std::uint64_t>(std::ceil((seconds + 3.0) * static_cast<double>(msx_clock_hz) / static_cast<double>(frame)));

    std::vector<double> white;
    // The sound as it is heard: every write at its T-state, band-limited.
    std::vector<std::int16_t> sound;
    PsgLogRenderer heard(0, wav_sample_rate, engine_heard_band);
    for (std::uint64_t f = 1; f <= frames; ++f) {
        machine.run_for(f * frame - machine.clock());
        white.push_back(white_share(machine.vdp()));
        heard.feed(machine.psg().log(), sound);
        heard.hold_to(machine.clock(), sound);
        machine.psg().clear_log();
    }
    heard.finish(machine.clock(), sound);

    // The beep's level: the sound less its slow drift, as RMS over 2 ms.
    constexpr int window = wav_sample_rate / 500;
    std::vector<double> level;
    double mean = 0.0;
    for (std::size_t start = 0; start + window <= sound.size(); start += window) {
        double sum = 0.0;
        for (int k = 0; k < window; ++k) {
            mean += (sound[start + k] - mean) / 200.0;
            const double ac = sound[start + k] - mean;
            sum += ac * ac;
        }
        level.push_back(std::sqrt(sum / window));
    }
    std::vector<double> sorted = level;
    std::sort(sorted.begin(), sorted.end());
    // A beep stands well above the quiet of a clip without one.
    const double loud = sorted.empty() ? 0.0 : std::max(sorted[sorted.size() * 99 / 100], 1000.0);

    const double tick = static_cast<double>(frame) / msx_clock_hz;
    const double window_seconds = static_cast<double>(window) / wav_sample_rate;
    return {rises(white, 1.0, tick, tick), rises(level, loud, window_seconds / 2.0, window_seconds)};
}

RecordLateness record_lateness(const std::vector<std::uint8_t>& rom, RomType type, int hz, double seconds)
{
    Machine machine(msx1(rom, type, hz));
    namespace symbols = engine_16k::symbols;  // the same RAM code in every engine
    RecordLateness lateness;
    machine.on_pc_hit([&](const PcHit&) {
        // The record now begun was due when the one on screen has had its ticks.
        const auto late = static_cast<std::uint8_t>(machine.read_ram(symbols::tick_count) -
                                                    machine.read_ram(symbols::frame_start_tick) -
                                                    machine.read_ram(symbols::current_duration));
        ++lateness.records;
        if (late >= 1 && lateness.records > 1) ++lateness.late;
        if (lateness.records > 1) lateness.worst_ticks = std::max<int>(lateness.worst_ticks, late);
    });
    static_assert(symbols::padded_draw_frame == symbols::unpadded_draw_frame);
    static_assert(symbols::padded_frame_cycle == symbols::unpadded_frame_cycle);
    static_assert(symbols::padded_frame_cycle == make_engine_16k::symbols::padded_frame_cycle);
    // make's engine begins a record with its refill, the others with the
    // drawing, their refill coming before the wait.
    machine.watch_pc(cartridge_engine_of(rom) == EngineVariant::make ? symbols::padded_frame_cycle
                                                                      : symbols::padded_draw_frame);
    machine.run_for(static_cast<std::uint64_t>((seconds + 3.0) * msx_clock_hz));
    return lateness;
}
