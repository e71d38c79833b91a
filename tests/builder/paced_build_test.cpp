// The paced block choice beside the exact one: asking for it changes nothing
// of an exact build, and a paced build fits the whole clip where the exact
// one runs out of room, then plays to its end on the test machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>

#include "builder_fixtures.h"
#include "demo_scene.h"
#include "cartridge_layout.h"
#include "engine_16k.h"
#include "frame_record.h"
#include "machine.h"
#include "picture_pair_writer.h"
#include "paced_frame_loop.h"
#include "pixel_rule.h"
#include "run_build.h"

namespace {

// 90 pictures of the demo scene, its colours turned over from picture 45 on
// (a hard cut), and 30000 bytes of sound; at 10 pictures a second the clip
// lasts 9 s, more than a 1 Mbit image holds with the exact choice.
void write_cut_series()
{
    std::filesystem::create_directories("pictures");
    RgbPicture picture(256, 192);
    for (int k = 0; k < 90; ++k) {
        render_demo_frame(k, picture);
        if (k >= 45)
            for (std::uint8_t& v : picture.rgb) v = static_cast<std::uint8_t>(255 - v);
        ASSERT_TRUE(write_picture_pair(picture, series_base("pictures", "p", k)));
    }
    write_sound_files(30000);
}

// The series p0000 to p<last> at 10 pictures a second, in an image of mbit Mbit.
BuildFormValues series_at_ten(int last, int mbit, BlockChoice choice = BlockChoice::paced)
{
    BuildFormValues form = series_form(0, last);
    form.picture_rate = "10";
    form.mbit = mbit;
    form.choice = choice;
    return form;
}

BuildFormValues cut_series_form(BlockChoice choice) { return series_at_ten(89, 1, choice); }

// One of make's records as the engine reads it from the image: the number of
// blocks, then each with its VRAM write address and 16 bytes; then runs of
// bytes, each with its period count m and address (an m of 0 ends them);
// the duration and the next record's refill steps.
struct MadeRecord {
    std::vector<std::size_t> listed;                        // VRAM address of each listed block
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // VRAM address and length of each run
    int duration = 0;
};

// The image's first records, as many as given (16K type).
std::vector<MadeRecord> made_records(const std::vector<std::uint8_t>& rom, int count)
{
    std::vector<MadeRecord> records;
    auto at = static_cast<std::size_t>(cartridge_layout::data_start(RomType::k16, EngineVariant::make));
    const auto vram = [&](std::size_t address) {
        return static_cast<std::size_t>(rom[address + 1] - 0x40) << 8 | rom[address];
    };
    for (int r = 0; r < count; ++r) {
        MadeRecord record;
        for (std::size_t m = rom[at]; m != 0; m = rom[at]) {
            if (m == listed_block_mark) {
                record.listed.push_back(vram(at + 1));
                at += listed_block_bytes;
            } else {
                record.runs.emplace_back(vram(at + 1), 11 * m + 8);
                at += 3 + 11 * m + 8;
            }
        }
        record.duration = rom[at + 1];
        at += 3;
        records.push_back(std::move(record));
    }
    return records;
}

// Boots the image and runs it to the start of its playback.
bool starts_playback(Machine& machine)
{
    return machine.boot() &&
           machine.run_until_pc(static_cast<std::uint16_t>(engine_16k::symbols::padded_frame_cycle), 2 * msx_clock_hz);
}

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::uint16_t ram_word(const Machine& machine, unsigned address)
{
    return static_cast<std::uint16_t>(machine.read_ram(static_cast<std::uint16_t>(address)) |
                                      machine.read_ram(static_cast<std::uint16_t>(address + 1)) << 8);
}

}  // namespace

TEST(PacedBuild, ExactChoiceKeepsTheBytesOfEveryEarlierBuild)
{
    WorkingFolder folder;
    write_cut_series();
    CapturedMessage message;
    ASSERT_TRUE(run_build(cut_series_form(BlockChoice::exact), message)) << message.text;
    EXPECT_EQ(message.text, "0.99 Mbit :  data over : 29 frames : 4 seconds");
    // The image the builder made before the paced choice existed.
    EXPECT_EQ(fnv1a(read_file("reelcart.rom")), 0x2a9dd4f83a1f0302ull);
}

TEST(PacedBuild, FitsTheWholeClipAndPlaysToItsEnd)
{
    WorkingFolder folder;
    write_cut_series();
    CapturedMessage message;
    ASSERT_TRUE(run_build(cut_series_form(BlockChoice::paced), message)) << message.text;
    EXPECT_EQ(message.text.find("data over"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find(": 9 seconds"), std::string::npos) << message.text;

    const std::vector<std::uint8_t> rom = read_file("reelcart.rom");
    ASSERT_EQ(rom.size(), 131072u);
    const int frames = rom[7] | rom[8] << 8;
    MachineConfig config;
    config.cartridge = rom;
    Machine machine(config);
    ASSERT_TRUE(starts_playback(machine));
    EXPECT_EQ(ram_word(machine, engine_16k::symbols::frames_left), frames);

    // Every record is drawn within the clip's 540 ticks and the last one's
    // own time, and the engine then stops on the last picture.
    machine.run_for(540 * frame_tstates_60hz);
    EXPECT_LE(ram_word(machine, engine_16k::symbols::frames_left), 1);
    machine.run_for(20 * frame_tstates_60hz);
    EXPECT_EQ(ram_word(machine, engine_16k::symbols::frames_left), 0);

    // The screen then shows the clip's end: every block as the latest
    // picture that has it, which is one of the last second's for most
    // (a block whose redraw would hardly show, or that the room planned for
    // the clip could not pay for yet, keeps an earlier one), and
    // none from before the cut.
    int recent = 0;
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int k = 0; k < 90; ++k) pictures.push_back(read_file(series_base("pictures", "p", k) + ".s02"));
    for (std::size_t b = 0; b < 768; ++b) {
        int latest = -1;
        for (int k = 89; k >= 0 && latest < 0; --k) {
            // (Pixel for pixel: a block of one colour a line keeps the
            // patterns that were on screen.)
            bool equal = true;
            const std::vector<std::uint8_t>& shown = pictures[static_cast<std::size_t>(k)];
            for (std::size_t n = 0; n < 8; ++n) {
                const std::size_t at = b * 8 + n;
                for (int x = 0; x < 8; ++x)
                    equal = equal && pixel_colour(machine.vdp().vram()[0x2000 + at], machine.vdp().vram()[at], x) ==
                                         pixel_colour(shown[7 + 0x2000 + at], shown[7 + at], x);
            }
            if (equal) latest = k;
        }
        ASSERT_GE(latest, 45) << "block " << b;
        recent += latest >= 80 ? 1 : 0;
    }
    EXPECT_GE(recent, 600);
}

// In a cartridge too small for the room's usual reserve, the first picture is
// still drawn whole by the records that fall within the lead-in make gives
// it, so that a clip never starts half drawn.
TEST(PacedBuild, ATightCartridgeStillDrawsTheFirstPictureWhole)
{
    WorkingFolder folder;
    std::filesystem::create_directories("pictures");
    RgbPicture picture(256, 192);
    for (int k = 0; k < 140; ++k) {
        render_demo_frame(k, picture);
        ASSERT_TRUE(write_picture_pair(picture, series_base("pictures", "p", k)));
    }
    write_sound_files(110000);
    const BuildFormValues form = series_at_ten(139, 1);
    CapturedMessage message;
    ASSERT_TRUE(run_build(form, message)) << message.text;

    const std::vector<std::uint8_t> rom = read_file("reelcart.rom");
    const int lead_in_ticks = lead_in_pictures(form, 32, 24, 10.0) * 6;
    // The VRAM bytes the records write (the whole screen: patterns at 0,
    // colours at 0x2000).
    std::vector<bool> written(0x4000, false);
    int ticks = 0;
    for (const MadeRecord& record : made_records(rom, rom[7] | rom[8] << 8)) {
        if (ticks >= lead_in_ticks) break;
        for (const std::size_t address : record.listed)
            for (std::size_t n = 0; n < 8; ++n) written[address + n] = written[0x2000 + address + n] = true;
        for (const auto& [address, length] : record.runs)
            for (std::size_t n = 0; n < length; ++n) written[address + n] = true;
        ticks += record.duration;
    }
    int blank = 0;
    for (std::size_t b = 0; b < 768; ++b)
        for (std::size_t n = 0; n < 8; ++n)
            if (!written[8 * b + n] || !written[0x2000 + 8 * b + n]) {
                ++blank;
                break;
            }
    EXPECT_EQ(blank, 0) << "blocks left blank when the clip begins";
}

// Each record's refill copies only the sound that lasts until the next one:
// through whole redraws back to back and through quiet stretches held as
// long as a record may be, at 60 and 50 Hz, the PSG plays the stream byte
// after byte, never a byte left over in the buffer from before.
TEST(PacedBuild, EveryRecordsRefillLastsUntilTheNext)
{
    WorkingFolder folder;
    std::filesystem::create_directories("pictures");
    RgbPicture picture(256, 192);
    for (int k = 0; k < 40; ++k) {
        // Still, then a whole new picture every picture, then still again.
        render_demo_frame(k < 15 ? 0 : k < 30 ? k : 29, picture);
        if (k >= 15 && k < 30 && k % 2 == 1)
            for (std::uint8_t& v : picture.rgb) v = static_cast<std::uint8_t>(255 - v);
        ASSERT_TRUE(write_picture_pair(picture, series_base("pictures", "p", k)));
    }
    write_sound_files(60000);
    const BuildFormValues form = series_at_ten(39, 2);
    CapturedMessage message;
    ASSERT_TRUE(run_build(form, message)) << message.text;
    const std::vector<std::uint8_t> rom = read_file("reelcart.rom");

    for (const int hz : {60, 50}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        MachineConfig config;
        config.cartridge = rom;
        config.hz = hz;
        Machine machine(config);
        // (The tick that starts the clock sends the first sample.)
        ASSERT_TRUE(machine.boot() && machine.run_until_pc(engine_16k::symbols::playback_start, 2 * msx_clock_hz));
        machine.psg().clear_log();
        machine.run_for(5 * msx_clock_hz);
        EXPECT_EQ(ram_word(machine, engine_16k::symbols::frames_left), 0) << "the clip is over";

        // The table gives sound byte s the volume s on every channel; the
        // stream's byte i is i mod 251.
        const std::vector<PsgWrite>& log = machine.psg().log();
        std::size_t played = 0;
        for (std::size_t i = 0; i + 2 < log.size() && log[i].reg == 8; i += 3, ++played) {
            const auto s = static_cast<std::uint8_t>(played % 251);
            ASSERT_EQ(log[i].value, s) << "sample " << played;
            ASSERT_EQ(log[i + 1].value, s) << "sample " << played;
            ASSERT_EQ(log[i + 2].value, s) << "sample " << played;
        }
        // (Runs of bytes send their samples 514 T-states apart, not 509.)
        EXPECT_GT(played, 27000u) << "the clip's 4 s, but for its last record's ticks";
    }
}

// A picture whose lines each show one colour (a flash, a title's ground, a
// fade's black) needs no patterns: its records write the colour table alone,
// half the bytes and time, and the screen still shows every pixel as the
// picture has it.
TEST(PacedBuild, APictureOfOneColourALineIsDrawnByItsColoursAlone)
{
    WorkingFolder folder;
    std::filesystem::create_directories("pictures");
    RgbPicture picture(256, 192);
    for (int k = 0; k < 20; ++k) {
        // White and black by turns, a white line every 16 in the black.
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x) {
                std::uint8_t* rgb = picture.pixel(x, y);
                rgb[0] = rgb[1] = rgb[2] = k % 2 == 0 || y % 16 == 3 ? 255 : 0;
            }
        ASSERT_TRUE(write_picture_pair(picture, series_base("pictures", "p", k)));
    }
    write_sound_files(16000);
    const BuildFormValues form = series_at_ten(19, 2);
    CapturedMessage message;
    ASSERT_TRUE(run_build(form, message)) << message.text;
    const std::vector<std::uint8_t> rom = read_file("reelcart.rom");

    // Every record's drawing: no listed block, no run of patterns; and most
    // pictures' colours written whole, as they take a picture's time at most.
    std::size_t colour_bytes = 0;
    const std::vector<MadeRecord> records = made_records(rom, rom[7] | rom[8] << 8);
    for (std::size_t r = 0; r < records.size(); ++r) {
        EXPECT_TRUE(records[r].listed.empty()) << "record " << r << " lists blocks";
        for (const auto& [address, length] : records[r].runs) {
            EXPECT_GE(address, 0x2000u) << "record " << r << " writes patterns";
            colour_bytes += length;
        }
    }
    // (Both tables would take 10 ticks a picture: fewer than 12 of the 20
    // could be drawn.)
    EXPECT_GE(colour_bytes, 15u * 6144u) << "pictures drawn whole";

    // Played to its end, the screen shows the last picture pixel for pixel.
    MachineConfig config;
    config.cartridge = rom;
    Machine machine(config);
    ASSERT_TRUE(starts_playback(machine));
    machine.run_for(180 * frame_tstates_60hz);
    EXPECT_EQ(ram_word(machine, engine_16k::symbols::frames_left), 0);
    const std::vector<std::uint8_t> last = read_file(series_base("pictures", "p", 19) + ".s02");
    for (std::size_t n = 0; n < 6144; ++n)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixel_colour(machine.vdp().vram()[0x2000 + n], machine.vdp().vram()[n], x),
                      pixel_colour(last[7 + 0x2000 + n], last[7 + n], x))
                << "line " << n << ", pixel " << x;
}
