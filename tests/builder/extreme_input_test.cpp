// Builds from extreme but legal inputs: the longest series (pictures 0000 to
// 9999 at 6 a second, 100000 ticks), a "sound.bin" that fills the whole
// 16 MiB sound area, and 32 Mbit images of every cartridge type (16 Mbit for
// the 8K types), which then boot and play on the test machine, also from
// their last banks.
//
// The long series is made of 8 × 8 links to one black and one white pair:
// each record is one bitmap byte, the 16 bytes of the block when it
// changes, and the duration 6 (the shortest a frame may last with "コマ数" 6;
// the engine's cost of so small a picture is about one tick).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

#include "builder_fixtures.h"
#include "engine_16k.h"
#include "engine_8k.h"
#include "engine_8k_kon.h"
#include "engine_images.h"
#include "machine.h"
#include "picture_pair_writer.h"
#include "run_build.h"

namespace fs = std::filesystem;

namespace {

constexpr int last_picture = 9999;
constexpr int frame_ticks = 6;
const std::set<int> white_pictures{0, 4321, last_picture};

// pictures/p0000 to p9999, each a link to the white pair or the black pair.
void write_longest_series()
{
    write_file("pictures/black.s02", uniform_s02(0x00, 0x00));
    write_file("pictures/black.bmp", bitmap_image(uniform_picture(8, 8, 0, 0, 0)));
    write_file("pictures/white.s02", uniform_s02(0xFF, 0xF0));
    write_file("pictures/white.bmp", bitmap_image(uniform_picture(8, 8, 255, 255, 255)));
    for (int number = 0; number <= last_picture; ++number) {
        const std::string pair = white_pictures.count(number) ? "white" : "black";
        const std::string base = series_base("pictures", "p", number);
        fs::create_symlink(pair + ".s02", base + ".s02");
        fs::create_symlink(pair + ".bmp", base + ".bmp");
    }
}

// A volume table whose 256 entries all differ, each volume 0-15.
std::vector<std::uint8_t> distinct_volumes()
{
    std::vector<std::uint8_t> table(768);
    for (int n = 0; n < 256; ++n) {
        table[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(n & 15);
        table[static_cast<std::size_t>(256 + n)] = static_cast<std::uint8_t>(n >> 4);
        table[static_cast<std::size_t>(512 + n)] = static_cast<std::uint8_t>((n * 7 + 3) & 15);
    }
    return table;
}

BuildFormValues longest_series_form(RomType type, int mbit)
{
    BuildFormValues form = series_form(0, last_picture);
    form.picture_rate = "6";
    form.frame_ticks = std::to_string(frame_ticks);
    form.type = type;
    form.mbit = mbit;
    return form;
}

std::string build(const BuildForm& form)
{
    CapturedMessage message;
    EXPECT_TRUE(run_build_and_check(form, message));
    EXPECT_EQ(message.count, 1);
    EXPECT_EQ(message.icon, MessageIcon::none);
    return message.text;
}

// Checks the records of frames 0 to frames - 1 from offset at on: frame f is
// due at tick 6f and shows picture 6f / 10 (a picture every 10 ticks, the
// last one held). Returns the offset after the last record.
std::size_t expect_records(const std::vector<std::uint8_t>& rom, std::size_t at, int frames)
{
    bool shows_white = false;
    for (int f = 0; f < frames; ++f) {
        const int picture = std::min(frame_ticks * f / 10, last_picture);
        const bool white = white_pictures.count(picture) > 0;
        std::vector<std::uint8_t> record{static_cast<std::uint8_t>(white != shows_white ? 0x80 : 0x00)};
        if (white != shows_white) {
            record.insert(record.end(), 8, white ? 0xFF : 0x00);
            record.insert(record.end(), 8, white ? 0xF0 : 0x00);
        }
        record.push_back(frame_ticks);
        if (at + record.size() > rom.size() ||
            !std::equal(record.begin(), record.end(), rom.begin() + static_cast<std::ptrdiff_t>(at))) {
            ADD_FAILURE() << "record of frame " << f << " (picture " << picture << ") at offset " << at;
            return at;
        }
        at += record.size();
        shows_white = white;
    }
    return at;
}

std::size_t sound_start_of(const std::vector<std::uint8_t>& rom, RomType type)
{
    const std::size_t unit = type == RomType::k16 ? 16384 : 8192;
    return rom[4] * unit + static_cast<std::size_t>(read_u16(rom, 5)) - 0x4000;
}

std::uint16_t frame_cycle_address(RomType type)
{
    switch (type) {
    case RomType::k8: return engine_8k::symbols::padded_frame_cycle;
    case RomType::k8_kon: return engine_8k_kon::symbols::padded_frame_cycle;
    case RomType::k16: break;
    }
    return engine_16k::symbols::padded_frame_cycle;
}

// A test machine with the image in its cartridge slot.
MachineConfig cartridge_config(const std::vector<std::uint8_t>& rom, RomType type)
{
    MachineConfig config;
    config.rom_type = type;
    config.cartridge = rom;
    return config;
}

// Boots the image and runs it to the start of its first frame cycle.
::testing::AssertionResult plays_from_boot(Machine& machine, RomType type)
{
    if (!machine.boot()) return ::testing::AssertionFailure() << "the image did not boot";
    if (!machine.run_until_pc(frame_cycle_address(type), 2 * msx_clock_hz))
        return ::testing::AssertionFailure() << "the engine never reached its frame cycle";
    return ::testing::AssertionSuccess();
}

// The volumes sent for each sample after the engine set the PSG up (mixer
// 0xBF, then the three volumes of silence), oldest first.
std::vector<std::array<std::uint8_t, 3>> played_volumes(const Psg& psg)
{
    const std::vector<PsgWrite>& log = psg.log();
    std::size_t i = 0;
    while (i < log.size() && !(log[i].reg == 7 && log[i].value == 0xBF)) ++i;
    std::vector<std::array<std::uint8_t, 3>> volumes;
    for (i += 4; i + 2 < log.size() && log[i].reg == 8 && log[i + 1].reg == 9 && log[i + 2].reg == 10; i += 3)
        volumes.push_back({log[i].value, log[i + 1].value, log[i + 2].value});
    return volumes;
}

}  // namespace

// 10000 pictures at 6 a second make a schedule of 100001 ticks; with a short
// sound every one of the 16667 frames fits, the last due at tick 99996
// (picture 9999), so the movie ends at tick 100002.
TEST(ExtremeBuild, TenThousandPicturesAtSixASecondPlayToTheLast)
{
    WorkingFolder folder;
    write_sound_files(5000);
    write_longest_series();
    // 2646 + 16667 × 2 + 5 changes × 16 + 5000 = 41060 bytes used.
    EXPECT_EQ(build(longest_series_form(RomType::k16, 8)), "0.31 Mbit : 16667 frames : 1666 seconds");

    const std::vector<std::uint8_t> rom = read_file("reelcart.rom");
    ASSERT_EQ(rom.size(), 8u * 131072);
    EXPECT_EQ(read_u16(rom, 7), 16667);
    const std::size_t stream_end = expect_records(rom, 2646, 16667);
    EXPECT_EQ(stream_end, 2646u + 33414);
    EXPECT_EQ(sound_start_of(rom, RomType::k16), stream_end);
    EXPECT_EQ(rom[stream_end + 4999], 4999 % 251);
    EXPECT_TRUE(std::all_of(rom.begin() + static_cast<std::ptrdiff_t>(stream_end) + 5000, rom.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

// The same series with a "sound.bin" of exactly 16 MiB, at 32 Mbit (16 for
// the 8K types): the sound fills the image long before the pictures run
// out, and the build ends at the first frame that would overrun it by even
// one byte. The image then boots and plays: its first frame draws the white
// block, the third the black one, and every sample is the table's entry of
// its stream byte.
TEST(ExtremeBuild, SixteenMebibytesOfSoundFillEachTypeOfLargestImage)
{
    const struct {
        RomType type;
        std::size_t size;
        std::size_t data_start;
        int frames;
        std::size_t stream_length;
        std::size_t sound_length;
        const char* summary;
    } cases[] = {
        {RomType::k16, 4194304, 2646, 5869, 11770, 4179440, "31.99 Mbit :  data over : 5869 frames : 586 seconds"},
        {RomType::k8, 2097152, 2660, 2932, 5896, 2088296, "15.99 Mbit :  data over : 2932 frames : 293 seconds"},
        {RomType::k8_kon, 2097152, 2660, 2932, 5896, 2088296, "15.99 Mbit :  data over : 2932 frames : 293 seconds"},
    };
    WorkingFolder folder;
    write_sound_files(16777216);
    write_file("psgtable.bin", distinct_volumes());
    write_longest_series();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(build(longest_series_form(c.type, 32)), c.summary);

        const std::vector<std::uint8_t> rom = read_file("reelcart.rom");
        ASSERT_EQ(rom.size(), c.size);
        const std::size_t sound_start = c.data_start + c.stream_length;
        // The next frame, due at tick 6 × frames, needs two more record bytes
        // and the sound of its first 12 ticks: more than the image holds.
        const auto next_sound = static_cast<std::size_t>((frame_ticks * c.frames + 12) / 60.0 * 7120.0);
        EXPECT_LE(sound_start + c.sound_length, c.size);
        EXPECT_GT(sound_start + 2 + next_sound, c.size);

        // Header: "AB", the entry, where the sound starts, the frame count,
        // an 8 × 8 picture centred, 37 refill steps, a one-byte bitmap and
        // the default repeat of 240 ticks.
        const std::vector<std::uint8_t> header{0x41, 0x42, 0x30, 0x43};
        EXPECT_TRUE(std::equal(header.begin(), header.end(), rom.begin()));
        EXPECT_EQ(sound_start_of(rom, c.type), sound_start);
        EXPECT_LT(read_u16(rom, 5), 0x4000 + (c.type == RomType::k16 ? 16384 : 8192));
        EXPECT_EQ(read_u16(rom, 7), c.frames);
        const std::vector<std::uint8_t> geometry{0x4B, 1, 120, 1, 37, 1, 240};
        EXPECT_TRUE(std::equal(geometry.begin(), geometry.end(), rom.begin() + 9));
        EXPECT_TRUE(std::equal(rom.begin() + 16, rom.begin() + 784, distinct_volumes().begin()));
        const auto engine = engine_image(c.type);
        EXPECT_TRUE(std::equal(engine.begin(), engine.end(), rom.begin() + 816));

        EXPECT_EQ(expect_records(rom, c.data_start, c.frames), sound_start);
        bool sound_whole = true;
        for (std::size_t i = 0; i < c.sound_length; ++i) sound_whole = sound_whole && rom[sound_start + i] == i % 251;
        EXPECT_TRUE(sound_whole);
        EXPECT_TRUE(std::all_of(rom.begin() + static_cast<std::ptrdiff_t>(sound_start + c.sound_length), rom.end(),
                                [](std::uint8_t b) { return b == 0; }));

        Machine machine(cartridge_config(rom, c.type));
        ASSERT_TRUE(plays_from_boot(machine, c.type));
        // The block shows at row 11, column 15 of the screen.
        constexpr std::uint16_t block = 11 * 256 + 15 * 8;
        const auto& vram = machine.vdp().vram();
        machine.run_for(9 * frame_tstates_60hz);  // frame 0 is on the screen, frame 2 not yet
        EXPECT_EQ(vram[block], 0xFF);
        EXPECT_EQ(vram[0x2000 + block + 7], 0xF0);
        machine.run_for(21 * frame_tstates_60hz);  // frame 2, due at tick 12, has been drawn
        EXPECT_EQ(vram[block], 0x00);
        EXPECT_EQ(vram[0x2000 + block + 7], 0x00);

        const auto volumes = played_volumes(machine.psg());
        EXPECT_GT(volumes.size(), 3000u);  // half a second at about 7000 a second
        const std::vector<std::uint8_t> table = distinct_volumes();
        for (std::size_t n = 0; n < volumes.size(); ++n) {
            const std::uint8_t s = rom[sound_start + n];
            ASSERT_EQ(volumes[n], (std::array<std::uint8_t, 3>{table[s], table[256u + s], table[512u + s]}))
                << "sample " << n;
        }
    }
}

// Full-screen pictures that all change from each frame to the next: a
// record of 768 changed blocks lasts 15 ticks, so at 6 pictures a second
// frame j shows picture trunc(1.5 j), which is 3m on even frames (white)
// and 3m + 1 on odd ones (black). The frame stream fills the largest image
// of each type, so that the sound starts in bank 254 (16K) or 252 (8K) and
// runs into bank 255. Playing from the start reads it there at once; every
// sample is the table's entry of its stream byte.
TEST(ExtremeBuild, SoundInTheLastBanksOfTheLargestImagePlays)
{
    constexpr std::size_t sound_length = 20000;
    const struct {
        RomType type;
        std::size_t size;
        int frames;
        int sound_bank;
        const char* summary;
    } cases[] = {
        {RomType::k16, 4194304, 336, 254, "31.92 Mbit :  data over : 336 frames : 84 seconds"},
        {RomType::k8, 2097152, 167, 252, "15.95 Mbit :  data over : 167 frames : 41 seconds"},
        {RomType::k8_kon, 2097152, 167, 252, "15.95 Mbit :  data over : 167 frames : 41 seconds"},
    };
    WorkingFolder folder;
    write_sound_files(sound_length);
    write_file("psgtable.bin", distinct_volumes());
    write_file("pictures/black.s02", uniform_s02(0x00, 0x00));
    write_file("pictures/black.bmp", bitmap_image(uniform_picture(256, 192, 0, 0, 0)));
    write_file("pictures/white.s02", uniform_s02(0xFF, 0xF0));
    write_file("pictures/white.bmp", bitmap_image(uniform_picture(256, 192, 255, 255, 255)));
    constexpr int last = 599;
    for (int number = 0; number <= last; ++number) {
        const std::string pair = number % 3 == 0 ? "white" : "black";
        const std::string base = series_base("pictures", "p", number);
        fs::create_symlink(pair + ".s02", base + ".s02");
        fs::create_symlink(pair + ".bmp", base + ".bmp");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        BuildFormValues form = series_form(0, last);
        form.picture_rate = "6";
        form.type = c.type;
        form.mbit = 32;
        EXPECT_EQ(build(form), c.summary);

        const std::vector<std::uint8_t> rom = read_file("reelcart.rom");
        ASSERT_EQ(rom.size(), c.size);
        EXPECT_EQ(read_u16(rom, 7), c.frames);
        EXPECT_EQ(rom[4], c.sound_bank);
        const std::size_t sound_start = sound_start_of(rom, c.type);
        const std::size_t data_start = c.type == RomType::k16 ? 2646 : 2660;
        EXPECT_EQ(sound_start, data_start + static_cast<std::size_t>(c.frames) * (96 + 768 * 16 + 1));
        ASSERT_EQ((sound_start + sound_length - 1) / (c.type == RomType::k16 ? 16384 : 8192), 255u);

        Machine machine(cartridge_config(rom, c.type));
        ASSERT_TRUE(plays_from_boot(machine, c.type));
        machine.run_for(3 * msx_clock_hz);

        // About 12 frames of 15 ticks were drawn in those three seconds.
        const int frames_left = machine.read_ram(engine_16k::symbols::frames_left) |
                                machine.read_ram(engine_16k::symbols::frames_left + 1) << 8;
        EXPECT_LE(frames_left, c.frames - 10);
        const auto volumes = played_volumes(machine.psg());
        ASSERT_GE(volumes.size(), sound_length);
        const std::vector<std::uint8_t> table = distinct_volumes();
        for (std::size_t n = 0; n < sound_length; ++n) {
            const std::uint8_t s = rom[sound_start + n];
            ASSERT_EQ(volumes[n], (std::array<std::uint8_t, 3>{table[s], table[256u + s], table[512u + s]}))
                << "sample " << n << " at offset " << sound_start + n;
        }
    }
}
