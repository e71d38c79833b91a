// What the machine shows and plays: the SCREEN 2 picture in RGB and as PNG,
// and the PSG's volume writes as 44100 Hz samples and a WAV file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "level_table.h"
#include "machine.h"
#include "psg_wav.h"
#include "screen_frame.h"
#include "screen_image.h"
#include "temporary_folder.h"
#include "test_files.h"

namespace {

void set_register(Vdp& vdp, int index, std::uint8_t value)
{
    vdp.write_control(value, 0, 0);
    vdp.write_control(static_cast<std::uint8_t>(0x80 | index), 0, 0);
}

// SCREEN 2 as CHGMOD leaves it, backdrop colour 4.
void screen2(Vdp& vdp)
{
    const std::uint8_t registers[8] = {0x02, 0xE0, 0x06, 0xFF, 0x03, 0x36, 0x07, 0x04};
    for (int r = 0; r < 8; ++r)
        set_register(vdp, r, registers[r]);
    for (int i = 0; i < 0x300; ++i)
        vdp.vram()[0x1800 + i] = static_cast<std::uint8_t>(i);
}

std::array<std::uint8_t, 3> pixel(const RgbImage& image, int x, int y)
{
    const std::size_t at = static_cast<std::size_t>((y * image.width + x) * 3);
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

TEST(Screen2, EachBlockTakesItsPatternAndColourBytesPerLine)
{
    Vdp vdp;
    screen2(vdp);
    // Block row 9 (middle third), column 3: character 32 + 3 of that third.
    const int block = 9 * 32 + 3;
    vdp.vram()[block * 8 + 2] = 0x80;           // line 2: leftmost pixel set
    vdp.vram()[0x2000 + block * 8 + 2] = 0xF1;  // foreground 15, background 1
    vdp.vram()[0x2000 + block * 8 + 3] = 0x0A;  // line 3: foreground 0 shows the backdrop
    vdp.vram()[block * 8 + 3] = 0xFF;
    const RgbImage image = render_screen2(vdp);
    ASSERT_EQ(image.rgb.size(), 256u * 192u * 3u);
    using Rgb = std::array<std::uint8_t, 3>;
    EXPECT_EQ(pixel(image, 24, 74), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(image, 25, 74), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(image, 31, 75), (Rgb{3 * 255 / 7, 2 * 255 / 7, 255}));  // MSX1 colour 4
    EXPECT_EQ(pixel(image, 0, 0), (Rgb{3 * 255 / 7, 2 * 255 / 7, 255}));    // colour 0: backdrop
}

TEST(Screen2, FollowsTheV9938PaletteAndShowsOnlyTheBackdropWhenTheDisplayIsOff)
{
    Vdp vdp(true);
    screen2(vdp);
    vdp.vram()[0x2000] = 0xF0;
    vdp.vram()[0] = 0xFF;
    set_register(vdp, 16, 15);
    vdp.write_palette(0x70);
    vdp.write_palette(0x00);  // colour 15 := pure red
    using Rgb = std::array<std::uint8_t, 3>;
    EXPECT_EQ(pixel(render_screen2(vdp), 0, 0), (Rgb{255, 0, 0}));
    set_register(vdp, 1, 0xA0);  // display off
    EXPECT_EQ(pixel(render_screen2(vdp), 0, 0), (Rgb{255 / 7, 255 / 7, 255}));  // MSX2 colour 4
}

TEST(ScreenFrame, PutsTheScreenInABorderOfTheBackdropAndEnlargesPixelsAsBlocks)
{
    Vdp vdp;
    screen2(vdp);
    vdp.vram()[0] = 0x80;       // top-left pixel in the foreground
    vdp.vram()[0x2000] = 0xF1;  // white on black
    const RgbImage frame = render_screen_frame(vdp);
    ASSERT_EQ(frame.width, 256 + 2 * screen_border_x);
    ASSERT_EQ(frame.height, 192 + 2 * screen_border_y);
    using Rgb = std::array<std::uint8_t, 3>;
    const Rgb backdrop{3 * 255 / 7, 2 * 255 / 7, 255};  // MSX1 colour 4
    for (const auto& [x, y] : {std::pair{0, 0}, {screen_border_x - 1, screen_border_y}, {frame.width - 1, 100},
                               {150, frame.height - 1}, {150, screen_border_y - 1}})
        EXPECT_EQ(pixel(frame, x, y), backdrop) << x << "," << y;
    EXPECT_EQ(pixel(frame, screen_border_x, screen_border_y), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(frame, screen_border_x + 1, screen_border_y), (Rgb{0, 0, 0}));
    // Enlarged three times: the white pixel is a 3 x 3 block, then black.
    const RgbImage big = scale_pixels(frame, 3);
    ASSERT_EQ(big.width, 3 * frame.width);
    ASSERT_EQ(big.height, 3 * frame.height);
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 4; ++dx)
            EXPECT_EQ(pixel(big, 3 * screen_border_x + dx, 3 * screen_border_y + dy),
                      dx < 3 ? (Rgb{255, 255, 255}) : (Rgb{0, 0, 0}))
                << dx << "," << dy;
}

TEST(Png, IsWrittenWithTheImagesSize)
{
    const TemporaryFolder folder;
    const auto path = folder.path() / "screen.png";
    Vdp vdp;
    screen2(vdp);
    ASSERT_EQ(write_png(render_screen2(vdp), path.string()), "");
    const std::vector<std::uint8_t> bytes = read_file(path);
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[2], 'N');
    EXPECT_EQ(bytes[19], 0);  // width 256, big-endian at offset 16
    EXPECT_EQ(bytes[18], 1);
    EXPECT_EQ(bytes[23], 192);
    std::filesystem::remove(path);
    const std::string message = write_png(render_screen2(vdp), "/nonexistent-folder/x.png");
    EXPECT_NE(message.find("/nonexistent-folder/x.png"), std::string::npos);
}

TEST(PsgVolumes, SumTheThreeLevelsAndHoldEachValueUntilTheNextWrite)
{
    const std::uint64_t second = msx_clock_hz;
    // Sample n is taken at clock n * 3579545 / 44100 (about 81.17 per sample).
    const std::vector<PsgWrite> log{
        {0, 8, 15}, {0, 9, 15}, {0, 10, 15},
        {812, 10, 0x10},  // envelope bit: the level is the low four bits
        {813, 9, 7},      // lands after sample 10 (clock 811), before sample 11 (892)
        {900, 0, 15},     // a tone register: no effect
    };
    const std::vector<std::int16_t> samples = render_psg_volumes(log, second);
    ASSERT_EQ(samples.size(), 44100u);
    EXPECT_EQ(samples[0], 21845 * 3 - 32768);
    EXPECT_EQ(samples[10], 21845 * 3 - 32768);
    EXPECT_EQ(samples[11], 21845 + level_table[7] - 32768);
    EXPECT_EQ(samples.back(), 21845 + level_table[7] - 32768);
    EXPECT_EQ(render_psg_volumes({}, second / 100)[0], -32768);  // silence before any write
}

TEST(PsgVolumes, FedPieceByPieceGiveTheSameSamplesAsAtOnce)
{
    std::vector<PsgWrite> log;
    for (std::uint64_t clock = 0; clock < 200000; clock += 509)
        for (std::uint8_t reg = 8; reg <= 10; ++reg)
            log.push_back({clock + reg, reg, static_cast<std::uint8_t>((clock / 509 + reg) & 15)});
    const std::vector<std::int16_t> whole = render_psg_volumes(log, 200000);
    PsgVolumeSampler sampler;
    std::vector<std::int16_t> pieces;
    std::size_t from = 0;
    std::vector<std::uint64_t> ends;
    for (std::uint64_t end = 7000; end < 200000; end += 7000)
        ends.push_back(end);
    ends.push_back(200000);
    for (std::uint64_t end : ends) {
        std::size_t to = from;
        while (to < log.size() && log[to].clock < end)
            ++to;
        sampler.feed(std::span(log).subspan(from, to - from), end, pieces);
        from = to;
    }
    EXPECT_EQ(pieces, whole);
}

TEST(PsgVolumes, TheMachinesPsgLogsEveryRegisterWriteAndKeepsTheRegistersBits)
{
    Psg psg;
    psg.select(1);
    psg.write(0xFF, 10);
    psg.select(0x18);  // the select takes the low four bits
    psg.write(0xFF, 20);
    EXPECT_EQ(psg.registers()[1], 0x0F);
    EXPECT_EQ(psg.registers()[8], 0x1F);
    ASSERT_EQ(psg.log().size(), 2u);
    EXPECT_EQ(psg.log()[1].clock, 20u);
    EXPECT_EQ(psg.log()[1].reg, 8);
    EXPECT_EQ(psg.log()[1].value, 0xFF);
}

TEST(Wav, Is16BitMonoPcmWithTheSamples)
{
    const TemporaryFolder folder;
    const auto path = folder.path() / "sound.wav";
    const std::vector<std::int16_t> samples{-32768, 0, 32767, 1};
    ASSERT_EQ(write_wav(samples, 44100, path.string()), "");
    const std::vector<std::uint8_t> bytes = read_file(path);
    ASSERT_EQ(bytes.size(), 44u + 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[4], 36 + 8);
    EXPECT_EQ(bytes[22], 1);                       // mono
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 44100);  // sample rate
    EXPECT_EQ(bytes[34], 16);                      // bits per sample
    EXPECT_EQ(bytes[40], 8);                       // data bytes
    EXPECT_EQ(bytes[44], 0x00);
    EXPECT_EQ(bytes[45], 0x80);
    EXPECT_EQ(bytes[48], 0xFF);
    EXPECT_EQ(bytes[49], 0x7F);
    std::filesystem::remove(path);
}

}  // namespace
