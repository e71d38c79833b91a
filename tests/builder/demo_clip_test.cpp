// The bundled clip's writers produce pairs the builder takes as they are.
#include <gtest/gtest.h>

#include <filesystem>

#include "mono_wav.h"
#include "builder_fixtures.h"
#include "demo_scene.h"
#include "picture_pair_writer.h"
#include "run_build.h"
#include "tune_writer.h"

TEST(DemoClip, PaletteColourRowsUseThatColour)
{
    // MSX1 colour 8 (6, 3, 2 on the 0-7 scale) in 0-255 steps.
    const std::vector<std::uint8_t> s02 = screen2_image(uniform_picture(256, 192, 6 * 255 / 7, 3 * 255 / 7, 2 * 255 / 7));
    ASSERT_EQ(s02.size(), 14343u);
    EXPECT_EQ((std::vector<std::uint8_t>(s02.begin(), s02.begin() + 7)),
              (std::vector<std::uint8_t>{0xFE, 0x00, 0x00, 0xFF, 0x37, 0x00, 0x00}));
    for (std::size_t i = 0; i < 6144; ++i) {
        const std::uint8_t pattern = s02[7 + i], colour = s02[8199 + i];
        for (int x = 0; x < 8; ++x) {
            const int shown = (pattern >> (7 - x) & 1) != 0 ? colour >> 4 : colour & 15;
            ASSERT_EQ(shown, 8) << i;
        }
    }
}

TEST(DemoClip, SmallerSeriesBuildsCentred)
{
    WorkingFolder folder;
    write_sound_files(20000);
    std::filesystem::create_directories("pictures");
    RgbPicture picture(192, 144);
    for (int frame = 0; frame < 6; ++frame) {
        render_demo_frame(frame, picture);
        ASSERT_TRUE(write_picture_pair(picture, series_base("pictures", "p", frame)));
    }
    CapturedMessage message;
    ASSERT_TRUE(run_build_and_check(series_form(0, 5), message)) << message.text;
    const auto rom = read_file("reelcart.rom");
    EXPECT_EQ((std::vector<std::uint8_t>{rom[9], rom[10], rom[11], rom[12], rom[14]}),
              (std::vector<std::uint8_t>{0x43, 18, 32, 24, 54}));
}

TEST(DemoClip, TuneIsSixteenBitMonoAt7040)
{
    const std::vector<std::uint8_t> wav = mono_wav_image(tune_samples(0.5), tune_sample_rate);
    ASSERT_EQ(wav.size(), 44u + 3520u * 2u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(read_u16(wav, 22), 1);                             // mono
    EXPECT_EQ(read_u16(wav, 24) | read_u16(wav, 26) << 16, 7040);  // sample rate
    EXPECT_EQ(read_u16(wav, 34), 16);                            // bits per sample
}
