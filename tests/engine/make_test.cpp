// reelcart make (and import) from video files the test encodes itself, onto
// the test machine: the pictures appear in the picture area, the tone plays at its
// pitch, and the clip ends. Bad input and wrong command lines are refused
// with a reason and leave what was on disk; Ctrl-C leaves no half-written
// file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>
#include <array>
#include <set>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "build_form.h"
#include "cartridge_layout.h"
#include "configuration_file.h"
#include "engine_run.h"
#include "level_table.h"
#include "make_engine_16k.h"
#include "colour_level.h"
#include "paced_frame_loop.h"
#include "quality_search.h"
#include "screen_image.h"
#include "temporary_folder.h"
#include "unprivileged_child.h"
#include "test_files.h"
#include "test_clips.h"
#include "wav_file_samples.h"

namespace {

namespace fs = std::filesystem;

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a shell command line in folder.
CommandResult run_in(const fs::path& folder, const std::string& line)
{
    const fs::path out = folder / "stdout.txt";
    const fs::path err = folder / "stderr.txt";
    const std::string command = "cd '" + folder.string() + "' && { " + line + "; } > '" + out.string() + "' 2> '" +
                                err.string() + "'";
    const int raw = std::system(command.c_str());
    CommandResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream o(out), e(err);
    result.out.assign(std::istreambuf_iterator<char>(o), {});
    result.err.assign(std::istreambuf_iterator<char>(e), {});
    return result;
}

// Runs reelcart in folder with the arguments (shell words).
CommandResult reelcart(const fs::path& folder, const std::string& arguments)
{
    return run_in(folder, "'" REELCART "' " + arguments);
}

// A command line reelcart must refuse: its exit status and a part of its
// message.
struct Refusal {
    std::string arguments;
    int status;
    const char* message;
};

// Each is refused with its status and message, and prints nothing else.
void expect_refused(const fs::path& folder, const std::vector<Refusal>& refusals)
{
    for (const Refusal& c : refusals) {
        const CommandResult r = reelcart(folder, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.arguments;
    }
}

// A gradient drifting right, so every picture differs a little.
void moving_gradient(int index, RgbPicture& picture)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x * 255 / picture.width + index * 4) % 256);
            p[1] = static_cast<std::uint8_t>(y * 255 / picture.height);
            p[2] = static_cast<std::uint8_t>(128);
        }
}

// A silent clip of the drifting gradient at 30 frames a second.
std::string write_silent_gradient(const std::string& path, int frame_count, int width = 256, int height = 192)
{
    ClipFormat clip;
    clip.width = width;
    clip.height = height;
    clip.frame_count = frame_count;
    clip.audio_codec.clear();
    return write_video_clip(path, clip, moving_gradient, {});
}

// The pitch of the level sums the engine sent, from their upward crossings
// of the mean over the samples given.
double played_pitch(const std::vector<Sample>& samples)
{
    std::vector<double> sums;
    for (const Sample& s : samples)
        sums.push_back(level_table[s.a & 15] + level_table[s.b & 15] + level_table[s.c & 15]);
    double mean = 0.0;
    for (const double v : sums) mean += v;
    mean /= static_cast<double>(sums.size());
    int crossings = 0;
    for (std::size_t k = 1; k < sums.size(); ++k) crossings += sums[k - 1] < mean && sums[k] >= mean ? 1 : 0;
    const double seconds = static_cast<double>(samples.back().clock - samples.front().clock) / msx_clock_hz;
    return crossings / seconds;
}

// The blocks of picture rows 3-20 (a 256 × 144 picture, centred) whose
// colours VRAM still holds blank: the engine has not drawn them yet. A
// drawn block never shows colour 0.
int blank_area_blocks(const Machine& machine)
{
    const auto& vram = machine.vdp().vram();
    int blank = 0;
    for (int b = 3 * 32; b < 21 * 32; ++b)
        for (int line = 0; line < 8; ++line)
            if ((vram[0x2000 + b * 8 + line] & 0x0F) == 0 || (vram[0x2000 + b * 8 + line] & 0xF0) == 0) {
                ++blank;
                break;
            }
    return blank;
}

// How far the level sums the engine sent move from one sample to the next
// (their root mean square): what is heard of them, where a slow rise is not.
double level_motion(const std::vector<Sample>& samples)
{
    double squares = 0.0, last = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        const double v = level_table[s.a & 15] + level_table[s.b & 15] + level_table[s.c & 15];
        if (i > 0) squares += (v - last) * (v - last);
        last = v;
    }
    return samples.size() > 1 ? std::sqrt(squares / static_cast<double>(samples.size() - 1)) : 0.0;
}

TEST(MakeCommand, VideoBecomesACartridgeThatShowsAndPlaysIt)
{
    TemporaryFolder folder;
    ClipFormat clip;
    clip.width = 320;
    clip.height = 180;  // 16:9: a 256 × 144 picture, centred
    clip.frames_per_second = 25;
    clip.frame_count = 50;
    clip.audio_codec = "pcm_s16le";
    clip.sample_rate = 44100;
    ASSERT_EQ(write_video_clip(folder.file("gradient tone.mkv"), clip, moving_gradient, sine_sound(440.0, 44100)), "");

    const CommandResult made = reelcart(folder.path(), "make 'gradient tone.mkv' --no-preview --repeat 0");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("gradient tone.rom"), std::string::npos) << made.out;

    // The clip opens with its first picture held for as long as the engine
    // takes to draw the whole area; 2 s at make's rate follow.
    constexpr int rate = 60 / make_frame_ticks;
    BuildFormValues make_form;
    make_form.frame_ticks = std::to_string(make_frame_ticks);
    const int lead_in = lead_in_pictures(make_form, 32, 18, rate);
    ASSERT_GE(lead_in, 1);
    const fs::path work = folder.path() / "gradient tone.reelcart";
    const auto picture = [&](int n, const char* extension) {
        char name[64];
        std::snprintf(name, sizeof name, "gradient tone%04d%s", n, extension);
        return work / name;
    };
    for (const fs::path& path : {picture(0, ".s02"), picture(0, ".bmp"), picture(lead_in + 2 * rate - 1, ".s02"),
                                 work / "sound.wav", work / "sound.bin", work / "psgtable.bin"})
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_FALSE(fs::exists(picture(lead_in + 2 * rate, ".s02")));
    {
        // The sound is searched for the engine that plays it: make's, whose
        // volume writes follow each other sooner.
        WavFileSamples wav((work / "sound.wav").string(), WavReading::as_fixed);
        std::vector<std::int16_t> samples(wav.size());
        wav.restart();
        ASSERT_EQ(wav.read(samples), samples.size());
        struct : ProgressSink {
            void open_progress() override {}
            ProgressAnswer progress_tick(double) override { return ProgressAnswer::proceed; }
            void close_progress() override {}
        } progress;
        QualityConversion searched;
        ASSERT_TRUE(convert_for_quality(samples, progress, searched, make_write_delays));
        EXPECT_TRUE(read_file(work / "sound.bin") == searched.stream);
    }
    for (int n = 1; n <= lead_in; ++n) EXPECT_EQ(read_file(picture(n, ".s02")), read_file(picture(0, ".s02"))) << n;
    EXPECT_NE(read_file(picture(lead_in + 1, ".s02")), read_file(picture(0, ".s02")));
    const std::vector<std::uint8_t> rom = read_file(folder.path() / "gradient tone.rom");
    // The smallest size that holds the whole clip.
    EXPECT_EQ(made.out.find("data over"), std::string::npos) << made.out;
    ASSERT_LE(rom.size(), 4u * 131072);

    MachineConfig config;
    config.cartridge = rom;
    Machine machine(config);
    ASSERT_TRUE(run_to_playback(machine, RomType::k16));
    // The clip's time counts the engine's ticks: tick 1 begins with the frame
    // whose interrupt starts the clock, just before the first frame cycle,
    // and the lead-in lasts make_frame_ticks a picture.
    ASSERT_EQ(machine.read_ram(make_engine_16k::symbols::tick_count), 1);
    const std::uint64_t tick_one = machine.clock() / frame_tstates_60hz * frame_tstates_60hz;
    // When the clip's own time begins, the whole area is drawn.
    const std::uint64_t lead_in_tstates = static_cast<std::uint64_t>(lead_in) * msx_clock_hz / rate;
    std::vector<EngineEvent> events = run_recording_events(machine, RomType::k16, lead_in_tstates);
    EXPECT_EQ(blank_area_blocks(machine), 0);
    events = run_recording_events(machine, RomType::k16, msx_clock_hz - lead_in_tstates);

    // One second in: the picture area (rows 3-20 of blocks) shows the
    // gradient, dark at the top and light at the bottom in green.
    const RgbImage screen = render_screen2(machine.vdp());
    auto green_at = [&](int y) {
        long sum = 0;
        for (int x = 0; x < 256; ++x) sum += screen.rgb[(static_cast<std::size_t>(y) * 256 + x) * 3 + 1];
        return sum / 256;
    };
    EXPECT_LT(green_at(24 + 4), 90);
    EXPECT_GT(green_at(24 + 139), 150);

    // Silence through the lead-in, then the tone, from within a millisecond
    // of the moment the clip's own time begins.
    std::vector<Sample> samples = played_samples(machine.psg());
    ASSERT_GT(samples.size(), 6000u);
    const std::uint64_t clip_start = tick_one + static_cast<std::uint64_t>(lead_in * make_frame_ticks - 1) * frame_tstates_60hz;
    // The sound's level first rises slowly from the engine's silent start
    // (no click, no thump), all through the lead-in, which is silent: its
    // level moves from sample to sample far less than the tone's.
    const std::vector<Sample> lead_in_samples(samples.begin() + 420, std::find_if(samples.begin(), samples.end(), [&](const Sample& x) {
                                                  return x.clock >= clip_start - msx_clock_hz / 1000;
                                              }));
    EXPECT_GT(lead_in_samples.size(), 300u);
    std::erase_if(samples, [&](const Sample& x) { return x.clock < clip_start + msx_clock_hz / 1000; });
    EXPECT_LT(level_motion(lead_in_samples), level_motion(samples) / 20);
    EXPECT_NEAR(played_pitch(samples), 440.0, 9.0);

    // Played once, the clip ends within its 2 s and a little.
    events = run_recording_events(machine, RomType::k16, 2 * msx_clock_hz);
    bool ended = false;
    for (const EngineEvent& e : events) ended = ended || e.kind == EngineEvent::clip_end;
    EXPECT_TRUE(ended);
}

// Without the lead-in the clip starts at once, on a screen the engine is
// still drawing, and the series is the video's pictures alone.
TEST(MakeCommand, NoLeadInStartsAtOnce)
{
    TemporaryFolder folder;
    ASSERT_EQ(write_silent_gradient(folder.file("at once.mkv"), 30, 320, 180), "");

    const CommandResult made = reelcart(folder.path(), "make 'at once.mkv' --no-preview --no-lead-in");
    ASSERT_EQ(made.status, 0) << made.err;
    const fs::path work = folder.path() / "at once.reelcart";
    // 1 s at make's rate, 20 pictures.
    EXPECT_TRUE(fs::exists(work / "at once0019.s02"));
    EXPECT_FALSE(fs::exists(work / "at once0020.s02"));
    EXPECT_NE(read_file(work / "at once0001.s02"), read_file(work / "at once0000.s02"));

    MachineConfig config;
    config.cartridge = read_file(folder.path() / "at once.rom");
    Machine machine(config);
    ASSERT_TRUE(run_to_playback(machine, RomType::k16));
    run_recording_events(machine, RomType::k16, msx_clock_hz / 10);
    EXPECT_GT(blank_area_blocks(machine), 0);
}

// The summary's rebuild line, run as printed (with the build settings make
// was given, and a file name with a space and a quote), rebuilds the very
// same cartridge from the work folder.
TEST(MakeCommand, TheRebuildLineRebuildsTheSameCartridge)
{
    TemporaryFolder folder;
    ASSERT_EQ(write_silent_gradient(folder.file("Bob's clip.mkv"), 30, 320, 240), "");

    const CommandResult made = reelcart(
        folder.path(), "make \"Bob's clip.mkv\" --no-preview --msx2 --error 0.1 --ticks 5 --repeat 0 --draw-time 1.03");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::size_t at = made.out.find("rebuild: ");
    ASSERT_NE(at, std::string::npos) << made.out;
    std::string line = made.out.substr(at + 9, made.out.find('\n', at) - at - 9);
    for (const char* option : {"--msx2", "--error 0.1", "--ticks 5", "--repeat 0", "--draw-time 1.03"})
        EXPECT_NE(line.find(option), std::string::npos) << option << " missing from: " << line;
    const std::size_t program = line.find("&& reelcart ");
    ASSERT_NE(program, std::string::npos) << line;
    line.replace(program + 3, 8, "'" REELCART "'");

    const CommandResult rebuilt = run_in(folder.path(), line);
    ASSERT_EQ(rebuilt.status, 0) << line << "\n" << rebuilt.err;
    EXPECT_EQ(read_file(folder.path() / "Bob's clip.reelcart" / "reelcart.rom"), read_file(folder.path() / "Bob's clip.rom"));
}

TEST(MakeCommand, BadInputIsRefusedAndLeavesWhatWasThere)
{
    TemporaryFolder folder;
    std::ofstream(folder.file("notes.mp4")) << "not a video";
    std::ofstream{folder.file("empty.mkv")};
    fs::create_directories(folder.path() / "folder.mp4");
    ASSERT_EQ(write_silent_gradient(folder.file("short.mkv"), 15), "");
    ASSERT_EQ(write_silent_gradient(folder.file("blocked.mkv"), 15), "");
    std::ofstream(folder.file("blocked.reelcart")) << "a file where the work folder would go";
    std::ofstream(folder.file("notes.rom")) << "an earlier cartridge";

    expect_refused(folder.path(), {
        {"make missing.mp4", 1, "missing.mp4: no such file"},
        {"make notes.mp4", 1, "notes.mp4: not a video or sound file"},
        {"make empty.mkv", 1, "empty.mkv: file is empty"},
        {"make folder.mp4", 1, "folder.mp4: is a folder"},
        {"make short.mkv --start 5", 1, "lies past the end of the video"},
        {"make blocked.mkv", 1, "blocked.reelcart: cannot be the work folder"},
        {"make short.mkv -o nowhere/short.rom", 1, "nowhere/short.rom: cannot be written: its folder nowhere does not exist"},
        {"make short.mkv -o folder.mp4", 1, "folder.mp4: cannot be written: it is a folder"},
        {"make short.mkv --rate 5", 2, "--rate"},
        {"make short.mkv --size 250x192", 2, "--size"},
        {"make short.mkv --fit --fill", 2, "--fill"},
        {"make short.mkv --dither fancy", 2, "--dither"},
        {"make short.mkv --start 1:75", 2, "--start must be a time"},
        {"make short.mkv --duration --no-preview", 2, "--duration needs a value"},
        {"make", 2, "VIDEO"},
    });
    EXPECT_EQ(read_file(folder.path() / "notes.rom").size(), std::string("an earlier cartridge").size());
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "blocked.reelcart"));
}

// A cartridge whose folder the user may not write: the work is done, the
// message says why the cartridge could not be written, and nothing is left
// half-written beside it.
TEST(MakeCommand, ACartridgeThatCannotBeWrittenSaysWhy)
{
    TemporaryFolder folder;
    ASSERT_EQ(write_silent_gradient(folder.file("short.mkv"), 15), "");
    fs::create_directories(folder.path() / "locked");
    EXPECT_TRUE(holds_for_unprivileged_user(folder.path(), [&]() -> std::string {
        fs::permissions(folder.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        const CommandResult r = reelcart(folder.path(), "make short.mkv --no-preview -o locked/short.rom");
        if (r.status != 1) return "status " + std::to_string(r.status);
        if (r.err.find("reelcart: locked/short.rom: cannot be written: permission denied") == std::string::npos)
            return "message: " + r.err;
        if (!fs::is_empty(folder.path() / "locked")) return "something was left in the folder";
        return "";
    }));
}

// reelcart import writes the series alone, and its "build with" line, run
// as printed, builds a cartridge of it; names with spaces included.
TEST(ImportCommand, WritesTheSeriesAndABuildLineThatWorks)
{
    TemporaryFolder folder;
    ASSERT_EQ(write_silent_gradient(folder.file("my clip.mkv"), 30), "");  // 1 s
    std::ofstream(folder.file("taken")) << "a file where the folder would go";

    const CommandResult imported = reelcart(folder.path(), "import 'my clip.mkv' --out 'the pictures' --rate 12");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(fs::exists(folder.path() / "the pictures" / "my clip0011.s02"));
    EXPECT_TRUE(fs::exists(folder.path() / "the pictures" / "my clip0011.bmp"));
    EXPECT_FALSE(fs::exists(folder.path() / "the pictures" / "my clip0012.s02"));  // no lead-in
    const std::size_t at = imported.out.find("build with: reelcart ");
    ASSERT_NE(at, std::string::npos) << imported.out;
    const std::string arguments = imported.out.substr(at + 21, imported.out.find('\n', at) - at - 21);
    EXPECT_NE(arguments.find("--last 11 --rate 12"), std::string::npos) << arguments;
    // The build also reads a sound stream and its table: silence here.
    std::ofstream(folder.file("sound.bin"), std::ios::binary) << std::string(2 * 7120, '\0');
    std::ofstream(folder.file("psgtable.bin"), std::ios::binary) << std::string(768, '\0');
    const CommandResult built = reelcart(folder.path(), arguments);
    EXPECT_EQ(built.status, 0) << arguments << "\n" << built.err;
    EXPECT_TRUE(fs::exists(folder.path() / "reelcart.rom"));

    expect_refused(folder.path(), {
        {"import 'my clip.mkv'", 2, "--out is required"},
        {"import 'my clip.mkv' --out taken", 1, "taken: cannot create the folder"},
        {"import missing.mkv --out elsewhere", 1, "missing.mkv: no such file"},
    });
}

// True once the process has a handler for SIGINT (its SigCgt mask in /proc).
bool catches_sigint(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

// Ctrl-C while the pictures are imported: reelcart dies of SIGINT (so a
// calling shell loop stops too), writes no cartridge, and every picture it
// wrote is whole.
TEST(MakeCommand, CtrlCLeavesNoHalfWrittenFile)
{
    TemporaryFolder folder;
    ASSERT_EQ(write_silent_gradient(folder.file("long.mkv"), 600, 320, 240), "");  // 20 s: the import runs long enough to be stopped

    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.path().c_str()) != 0) ::_exit(127);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(REELCART, REELCART, "make", "long.mkv", "--no-preview", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    bool ended = false;
    while (!catches_sigint(child) && !(ended = ::waitpid(child, &status, WNOHANG) == child))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(ended) << "reelcart ended before it could be interrupted";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(child, SIGINT);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;

    EXPECT_FALSE(fs::exists(folder.path() / "long.rom"));
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(folder.path() / "long.reelcart")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
        EXPECT_EQ(name.find(".new"), std::string::npos) << name;
        if (entry.path().extension() == ".s02") {
            EXPECT_EQ(fs::file_size(entry.path()), 14343u) << name;
            ++pictures;
        }
    }
    EXPECT_LT(pictures, 200);
}

}  // namespace

namespace {

// The screen one second into the cartridge's playback on a model.
RgbImage screen_after_a_second(const std::vector<std::uint8_t>& rom, MsxGeneration generation)
{
    MachineConfig config;
    config.cartridge = rom;
    config.generation = generation;
    Machine machine(config);
    EXPECT_TRUE(run_to_playback(machine, RomType::k16));
    machine.run_for(msx_clock_hz);
    return render_screen2(machine.vdp());
}

// What the work folder's configuration file holds for the MSX2, as the build reads it.
Palette16 work_folder_palette(const fs::path& work)
{
    const ConfiguredPalette read =
        read_configured_palette((work / "reelcart_config.txt").string(), msx2_palette_header, msx2_built_in_palette);
    EXPECT_EQ(read.section, SectionResult::complete);
    return read.palette;
}

// The palette the cartridge stores for colours 1-15, in the palette registers' format.
void expect_stored_palette(const std::vector<std::uint8_t>& rom, const Palette16& palette)
{
    ASSERT_NE(rom[cartridge_layout::palette_flag_offset], 0);
    for (int c = 1; c < 16; ++c) {
        const std::size_t at = static_cast<std::size_t>(cartridge_layout::palette_entries_offset + 2 * (c - 1));
        EXPECT_EQ(rom[at], palette_red(palette, c) * 16 + palette_blue(palette, c)) << c;
        EXPECT_EQ(rom[at + 1], palette_green(palette, c)) << c;
    }
}

}  // namespace

// make's defaults store the palette, and the summary and its rebuild line
// say so: the screen of an MSX2 then is the MSX1's, pixel for pixel. Without
// it the V9938's power-on colours show.
TEST(MakeCommand, DefaultsStoreThePaletteSoAnMsx2ShowsWhatAnMsx1Shows)
{
    TemporaryFolder folder;
    ASSERT_EQ(write_silent_gradient(folder.file("clip.mkv"), 40), "");
    const CommandResult made = reelcart(folder.path(), "make clip.mkv --no-preview");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("stores its palette"), std::string::npos) << made.out;
    const std::size_t at = made.out.find("rebuild: ");
    ASSERT_NE(at, std::string::npos) << made.out;
    EXPECT_NE(made.out.find("--colour-compat", at), std::string::npos) << made.out;
    const std::vector<std::uint8_t> rom = read_file(folder.path() / "clip.rom");
    expect_stored_palette(rom, msx1_built_in_palette);
    EXPECT_EQ(screen_after_a_second(rom, MsxGeneration::msx2).rgb, screen_after_a_second(rom, MsxGeneration::msx1).rgb);

    const CommandResult plain = reelcart(folder.path(), "make clip.mkv --no-preview --no-colour-compat -o plain.rom");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("--colour-compat"), std::string::npos) << plain.out;
    const std::vector<std::uint8_t> unstored = read_file(folder.path() / "plain.rom");
    for (int k = 0; k < cartridge_layout::palette_block_length; ++k)
        EXPECT_EQ(unstored[static_cast<std::size_t>(cartridge_layout::palette_block_offset + k)], 0) << k;
    EXPECT_NE(screen_after_a_second(unstored, MsxGeneration::msx2).rgb,
              screen_after_a_second(unstored, MsxGeneration::msx1).rgb);
}

// --msx2 writes the palette chosen for the clip into the work folder's
// reelcart_config.txt; the cartridge stores it and the engine programs it at
// start-up, so that an MSX2's screen shows only those colours. A file edited
// by hand is kept and used on the next make; --new-palette chooses anew and
// keeps the edited file beside.
TEST(MakeCommand, Msx2PaletteIsChosenForTheClipProgrammedAndKeptWhenEdited)
{
    TemporaryFolder folder;
    ASSERT_EQ(write_silent_gradient(folder.file("clip.mkv"), 40), "");
    const fs::path work = folder.path() / "clip.reelcart";
    const CommandResult made = reelcart(folder.path(), "make clip.mkv --no-preview --msx2");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("reelcart_config.txt (the MSX2 palette chosen for the clip)"), std::string::npos)
        << made.out;
    const Palette16 chosen = work_folder_palette(work);
    EXPECT_NE(chosen, msx2_built_in_palette);
    const std::vector<std::uint8_t> rom = read_file(folder.path() / "clip.rom");
    expect_stored_palette(rom, chosen);

    MachineConfig config;
    config.cartridge = rom;
    config.generation = MsxGeneration::msx2;
    Machine machine(config);
    ASSERT_TRUE(run_to_playback(machine, RomType::k16));
    for (int c = 1; c < 16; ++c) {
        const PaletteEntry& e = machine.vdp().palette()[static_cast<std::size_t>(c)];
        EXPECT_EQ(e.red, palette_red(chosen, c)) << c;
        EXPECT_EQ(e.green, palette_green(chosen, c)) << c;
        EXPECT_EQ(e.blue, palette_blue(chosen, c)) << c;
    }
    machine.run_for(msx_clock_hz);
    const RgbImage screen = render_screen2(machine.vdp());
    std::set<std::array<std::uint8_t, 3>> allowed;
    for (int c = 0; c < 16; ++c)
        allowed.insert({colour_level_to_byte(palette_red(chosen, c)), colour_level_to_byte(palette_green(chosen, c)),
                        colour_level_to_byte(palette_blue(chosen, c))});
    for (std::size_t p = 0; p < screen.rgb.size(); p += 3)
        ASSERT_TRUE(allowed.count({screen.rgb[p], screen.rgb[p + 1], screen.rgb[p + 2]})) << p / 3;

    // Colour 15 edited by hand.
    Palette16 edited = chosen;
    edited[45] = 7;
    edited[46] = 0;
    edited[47] = 7;
    const std::string edited_text = palette_section_text(msx2_palette_header, edited);
    {
        std::ofstream out(work / "reelcart_config.txt", std::ios::binary);
        out << edited_text;
    }
    const CommandResult kept = reelcart(folder.path(), "make clip.mkv --no-preview --msx2");
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.out.find("kept as it was and used"), std::string::npos) << kept.out;
    const std::vector<std::uint8_t> edited_text_bytes(edited_text.begin(), edited_text.end());
    EXPECT_EQ(read_file(work / "reelcart_config.txt"), edited_text_bytes);
    expect_stored_palette(read_file(folder.path() / "clip.rom"), edited);

    const CommandResult anew = reelcart(folder.path(), "make clip.mkv --no-preview --msx2 --new-palette");
    ASSERT_EQ(anew.status, 0) << anew.err;
    EXPECT_NE(anew.out.find("chosen for the clip"), std::string::npos) << anew.out;
    EXPECT_EQ(read_file(work / "reelcart_config.txt.old"), edited_text_bytes);
    EXPECT_EQ(work_folder_palette(work), chosen);
    expect_stored_palette(read_file(folder.path() / "clip.rom"), chosen);

    // A section too short for the build is refused before any work, and left as it is.
    const std::string short_text = "* MSX2 palette 0 0 0 1 2 3\n";
    {
        std::ofstream out(work / "reelcart_config.txt", std::ios::binary);
        out << short_text;
    }
    const std::vector<std::uint8_t> cartridge = read_file(folder.path() / "clip.rom");
    const CommandResult refused = reelcart(folder.path(), "make clip.mkv --no-preview --msx2");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("reelcart_config.txt: not enough settings"), std::string::npos) << refused.err;
    EXPECT_EQ(read_file(work / "reelcart_config.txt"), std::vector<std::uint8_t>(short_text.begin(), short_text.end()));
    EXPECT_EQ(read_file(folder.path() / "clip.rom"), cartridge);
}
