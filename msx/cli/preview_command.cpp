// reelcart preview: boots a cartridge on our MSX, runs it for a while and
// writes what it showed (a PNG every few ticks) and played (one WAV of the
// PSG volumes), then prints a summary. The PNGs are written with libpng,
// which keeps the machine library free of Qt.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "block_pool.h"
#include "engine_images.h"
#include "file_messages.h"
#include "preview_command.h"
#include "machine.h"
#include "psg_wav.h"
#include "screen_image.h"
#include "whole_file.h"

namespace {

constexpr const char* usage =
    "usage: reelcart preview ROM --type 16k|8k|8kkon [--machine msx1|msx2|msx2+|turbor]\n"
    "                        [--hz 60|50] [--vdp-wait] [--seconds N] [--every TICKS] --out DIR\n"
    "Runs the cartridge ROM on the MSX model and writes DIR/frame-NNNNN.png every TICKS\n"
    "frame interrupts (default 60) and DIR/sound.wav, for N seconds (default 10).\n";

struct PreviewOptions {
    std::string rom_path;
    std::string out_dir;
    bool type_given = false;
    MachineConfig machine;
    int seconds = 10;
    int every = 60;
};

bool parse_count(std::string_view text, int low, int high, int& value)
{
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// Empty on success, else what is wrong with the arguments.
std::string parse_options(int argc, char** argv, PreviewOptions& options)
{
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        const std::string_view value = has_value ? std::string_view(argv[i + 1]) : std::string_view();
        auto needs_value = [&]() { return std::string(arg) + " needs a value"; };
        if (arg == "--vdp-wait") {
            options.machine.vdp_wait = true;
        } else if (arg == "--type") {
            if (!has_value)
                return needs_value();
            if (value == "16k")
                options.machine.rom_type = RomType::k16;
            else if (value == "8k")
                options.machine.rom_type = RomType::k8;
            else if (value == "8kkon")
                options.machine.rom_type = RomType::k8_kon;
            else
                return "--type must be 16k, 8k or 8kkon, not \"" + std::string(value) + "\"";
            options.type_given = true;
            ++i;
        } else if (arg == "--machine") {
            if (!has_value)
                return needs_value();
            if (value == "msx1")
                options.machine.generation = MsxGeneration::msx1;
            else if (value == "msx2")
                options.machine.generation = MsxGeneration::msx2;
            else if (value == "msx2+")
                options.machine.generation = MsxGeneration::msx2plus;
            else if (value == "turbor")
                options.machine.generation = MsxGeneration::turbor;
            else
                return "--machine must be msx1, msx2, msx2+ or turbor, not \"" + std::string(value) + "\"";
            ++i;
        } else if (arg == "--hz") {
            if (!has_value)
                return needs_value();
            if (value != "60" && value != "50")
                return "--hz must be 60 or 50, not \"" + std::string(value) + "\"";
            options.machine.hz = value == "50" ? 50 : 60;
            ++i;
        } else if (arg == "--seconds") {
            if (!has_value)
                return needs_value();
            if (!parse_count(value, 1, 600, options.seconds))
                return "--seconds must be a whole number from 1 to 600, not \"" + std::string(value) + "\"";
            ++i;
        } else if (arg == "--every") {
            if (!has_value)
                return needs_value();
            if (!parse_count(value, 1, 1000000, options.every))
                return "--every must be a whole number of ticks from 1 on, not \"" + std::string(value) + "\"";
            ++i;
        } else if (arg == "--out") {
            if (!has_value)
                return needs_value();
            options.out_dir = value;
            ++i;
        } else if (arg.starts_with("--")) {
            return "unknown option " + std::string(arg);
        } else if (options.rom_path.empty()) {
            options.rom_path = arg;
        } else {
            return "only one ROM file, not also \"" + std::string(arg) + "\"";
        }
    }
    if (options.rom_path.empty())
        return "no ROM file given";
    if (!options.type_given)
        return "--type is required";
    if (options.out_dir.empty())
        return "--out is required";
    return {};
}

std::string load_cartridge(PreviewOptions& options)
{
    BlockPool pool;
    const LoadedFile file = load_whole_file(pool, reelcart_file_messages, options.rom_path, 0);
    if (!file.message.empty())
        return options.rom_path + ": " + file.message;
    options.machine.cartridge.assign(file.block, file.block + file.length);
    if (options.machine.cartridge.empty())
        return options.rom_path + ": the file is empty";
    const std::string problem = check_machine_config(options.machine);
    return problem.empty() ? problem : options.rom_path + ": " + problem;
}

std::string picture_path(const std::string& dir, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", index);
    return (std::filesystem::path(dir) / name).string();
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "reelcart preview: %s\n", message.c_str());
    return 1;
}

}  // namespace

int run_preview_command(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    PreviewOptions options;
    if (const std::string problem = parse_options(argc, argv, options); !problem.empty()) {
        std::fprintf(stderr, "reelcart preview: %s\n%s", problem.c_str(), usage);
        return 2;
    }
    if (const std::string problem = load_cartridge(options); !problem.empty())
        return fail(problem);
    std::error_code error;
    std::filesystem::create_directories(options.out_dir, error);
    if (error)
        return fail(options.out_dir + ": cannot create the folder (" + error.message() + ")");

    Machine machine(options.machine);
    if (!machine.boot())
        return fail(options.rom_path + ": the BIOS found no cartridge header \"AB\" to start");
    // A tick is one frame of the machine; the run lasts seconds x hz of them,
    // counted from power-on.
    const std::uint64_t frame = options.machine.hz == 50 ? frame_tstates_50hz : frame_tstates_60hz;
    const auto total_ticks = static_cast<std::uint64_t>(options.seconds) * static_cast<std::uint64_t>(options.machine.hz);
    int pictures = 0;
    std::uint64_t ticks_with_vram_writes = 0;
    // Frames drawn: every DrawFrame counts the engine's frames_left down by
    // one; a replay (or the start) loads it with frame_count again.
    const EnginePlaybackCounters counters = engine_playback_counters();
    const auto read_word = [&machine](std::uint16_t address) {
        return static_cast<std::uint16_t>(machine.read_ram(address) |
                                          machine.read_ram(static_cast<std::uint16_t>(address + 1)) << 8);
    };
    std::uint16_t frames_left = read_word(counters.frames_left);
    std::uint64_t frames_drawn = 0;
    // The sound is sampled after every tick and that tick's PSG log dropped,
    // so that memory stays small however long the run. The engine sends one
    // sample as three volume writes, channel A first.
    PsgVolumeSampler sampler;
    std::vector<std::int16_t> samples;
    std::uint64_t samples_played = 0;
    for (std::uint64_t tick = 1; tick <= total_ticks; ++tick) {
        const std::uint64_t writes_before = machine.vdp().data_writes();
        if (machine.clock() < tick * frame)
            machine.run_for(tick * frame - machine.clock());
        if (machine.vdp().data_writes() != writes_before)
            ++ticks_with_vram_writes;
        const std::uint16_t left_now = read_word(counters.frames_left);
        if (left_now < frames_left) {
            frames_drawn += frames_left - left_now;
        } else if (left_now > frames_left) {
            const std::uint16_t count = read_word(counters.frame_count);
            frames_drawn += count >= left_now ? count - left_now : 0;
        }
        frames_left = left_now;
        for (const PsgWrite& write : machine.psg().log())
            samples_played += write.reg == 8 ? 1 : 0;
        sampler.feed(machine.psg().log(), machine.clock(), samples);
        machine.psg().clear_log();
        if (tick % static_cast<std::uint64_t>(options.every) == 0) {
            const std::string message = write_png(render_screen2(machine.vdp()), picture_path(options.out_dir, pictures));
            if (!message.empty())
                return fail(message);
            ++pictures;
        }
    }

    const std::string wav_path = (std::filesystem::path(options.out_dir) / "sound.wav").string();
    if (const std::string message = write_wav(samples, wav_sample_rate, wav_path); !message.empty())
        return fail(message);

    const double seconds = static_cast<double>(machine.clock()) / static_cast<double>(msx_clock_hz);
    std::printf("ran %.2f s (%llu ticks at %d Hz)\n", seconds, static_cast<unsigned long long>(total_ticks),
                options.machine.hz);
    std::printf("pictures written: %d (frame-00000.png to frame-%05d.png in %s)\n", pictures,
                pictures > 0 ? pictures - 1 : 0, options.out_dir.c_str());
    std::printf("frames drawn: %llu (VRAM written in %llu ticks)\n", static_cast<unsigned long long>(frames_drawn),
                static_cast<unsigned long long>(ticks_with_vram_writes));
    std::printf("samples played (channel A volume writes): %llu, %.1f per second\n",
                static_cast<unsigned long long>(samples_played), static_cast<double>(samples_played) / seconds);
    std::printf("sound.wav: %zu samples at %d Hz\n", samples.size(), wav_sample_rate);
    const Vdp& vdp = machine.vdp();
    std::printf("too-fast VRAM accesses (< %u T-states apart): %llu\n", Vdp::min_access_gap,
                static_cast<unsigned long long>(vdp.too_fast_count()));
    for (std::size_t i = 0; i < vdp.too_fast_log().size() && i < 10; ++i) {
        const TooFastAccess& access = vdp.too_fast_log()[i];
        std::printf("  at T-state %llu, %u after the previous one, instruction at 0x%04X\n",
                    static_cast<unsigned long long>(access.clock), access.gap, access.pc);
    }
    return 0;
}
