// The video "reelcart preview" writes is what the test machine shows and
// plays: every picture is the screen with its border at that tick, and the
// sound track is the preview's sound, in step with the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "decoded_video.h"
#include "demo_scene.h"
#include "machine.h"
#include "picture_pair_writer.h"
#include "program_run.h"
#include "screen_frame.h"

namespace {

namespace fs = std::filesystem;

ProgramRun reelcart(const std::vector<std::string>& arguments) { return run_program(REELCART_PATH, arguments); }

std::uint32_t read_u32_big(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]);
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double d = static_cast<double>(a[k]) - static_cast<double>(b[k]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The signal below cutoff Hz: a windowed-sinc low-pass, centred.
std::vector<double> in_band(const std::vector<double>& x, double cutoff, double rate)
{
    constexpr int half = 64;
    std::vector<double> taps(2 * half + 1);
    double gain = 0;
    for (int k = -half; k <= half; ++k) {
        const double t = 2.0 * cutoff / rate * k;
        const double sinc = k == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t);
        const double window = 0.42 + 0.5 * std::cos(M_PI * k / half) + 0.08 * std::cos(2 * M_PI * k / half);
        taps[static_cast<std::size_t>(k + half)] = sinc * window;
        gain += sinc * window;
    }
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
        for (int k = -half; k <= half; ++k) {
            const auto at = static_cast<std::ptrdiff_t>(n) + k;
            if (at >= 0 && at < static_cast<std::ptrdiff_t>(x.size()))
                y[n] += taps[static_cast<std::size_t>(k + half)] * x[static_cast<std::size_t>(at)] / gain;
        }
    return y;
}

// Signal-to-difference ratio of b against a over [from, to), both without
// their mean, b shifted by lag samples.
double snr_db(const std::vector<double>& a, const std::vector<double>& b, std::size_t from, std::size_t to, int lag)
{
    double mean_a = 0, mean_b = 0;
    for (std::size_t n = from; n < to; ++n) {
        mean_a += a[n];
        mean_b += b[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n) + lag)];
    }
    mean_a /= static_cast<double>(to - from);
    mean_b /= static_cast<double>(to - from);
    double signal = 0, noise = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double x = a[n] - mean_a;
        const double d = b[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n) + lag)] - mean_b - x;
        signal += x * x;
        noise += d * d;
    }
    return 10.0 * std::log10(signal / noise);
}

// A tune of two tones as the stream: each byte an index into a table of
// equal volumes on all three channels, sixteen steps.
void write_tune_files(std::size_t samples)
{
    std::vector<std::uint8_t> table(768);
    for (std::size_t i = 0; i < 256; ++i)
        table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = static_cast<std::uint8_t>(i / 16);
    write_file("psgtable.bin", table);
    std::vector<std::uint8_t> sound(samples);
    const double rate = 3579545.0 / 509.0;
    for (std::size_t n = 0; n < samples; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double value = 0.5 + 0.3 * std::sin(2 * M_PI * 440.0 * t) + 0.15 * std::sin(2 * M_PI * 1250.0 * t);
        sound[n] = static_cast<std::uint8_t>(std::lround(value * 255.0));
    }
    write_file("sound.bin", sound);
}

TEST(PreviewVideo, EveryTickIsTheScreenWithItsBorderAndTheSoundIsThePreviewsInStep)
{
    WorkingFolder folder;
    write_tune_files(3 * 7040);
    fs::create_directory("pictures");
    RgbPicture picture(256, 192);
    for (int i = 0; i < 30; ++i) {
        render_demo_frame(3 * i, picture);
        ASSERT_TRUE(write_picture_pair(picture, series_base("pictures", "p", i)));
    }
    ASSERT_EQ(reelcart({"build", "--picture", "pictures/p0000.s02", "--last", "29"}).exit_code, 0);
    const ProgramRun run = reelcart({"preview", "reelcart.rom", "--seconds", "3", "--out", "out"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("video: out/reelcart.mp4 (576 x 432"), std::string::npos) << run.out;
    // The contact sheet: the three seconds side by side, each with its time
    // under it (PNG width and height at bytes 16-23).
    const std::vector<std::uint8_t> sheet = read_file("out/contact.png");
    ASSERT_GT(sheet.size(), 24u);
    EXPECT_EQ(read_u32_big(sheet, 16), 8u + 3u * (256u + 2u * screen_border_x + 8u));
    EXPECT_EQ(read_u32_big(sheet, 20), 8u + 192u + 2u * screen_border_y + 14u + 8u + 8u);
    EXPECT_FALSE(fs::exists("out/reelcart.mp4.part"));

    const DecodedVideo video = decode_video_file("out/reelcart.mp4");
    ASSERT_EQ(video.error, "");
    EXPECT_EQ(video.video_codec, "h264");
    EXPECT_EQ(video.audio_codec, "aac");
    // One picture a tick, on the machine's clock: 3579545 / 59736 a second.
    EXPECT_NEAR(static_cast<double>(video.frame_rate_num) / video.frame_rate_den, 3579545.0 / 59736.0, 1e-3);
    ASSERT_EQ(video.width, 2 * (256 + 2 * screen_border_x));
    ASSERT_EQ(video.height, 2 * (192 + 2 * screen_border_y));
    ASSERT_EQ(video.pictures.size(), 180u);

    // The same machine, tick by tick.
    MachineConfig config;
    config.cartridge = read_file("reelcart.rom");
    Machine machine(config);
    ASSERT_TRUE(machine.boot());
    double worst = 99.0;
    int worst_tick = 0;
    for (std::uint64_t tick = 1; tick <= 180; ++tick) {
        if (machine.clock() < tick * frame_tstates_60hz) machine.run_for(tick * frame_tstates_60hz - machine.clock());
        const RgbImage shown = scale_pixels(render_screen_frame(machine.vdp()), 2);
        const double quality = psnr(shown.rgb, video.pictures[tick - 1]);
        if (quality < worst) {
            worst = quality;
            worst_tick = static_cast<int>(tick);
        }
    }
    EXPECT_GT(worst, 45.0) << "at tick " << worst_tick;

    // The sound track against sound.wav (the same rendering of the PSG), in
    // the band the stream carries, at no shift: in step with the pictures.
    const std::vector<std::uint8_t> wav = read_file("out/sound.wav");
    std::vector<double> heard((wav.size() - 44) / 2);
    for (std::size_t n = 0; n < heard.size(); ++n)
        heard[n] = static_cast<std::int16_t>(wav[44 + 2 * n] | wav[45 + 2 * n] << 8) / 32768.0;
    ASSERT_EQ(video.sample_rate, 44100);
    ASSERT_GE(video.sound.size(), heard.size() - 1024);
    std::vector<double> track(video.sound.begin(), video.sound.end());
    track.resize(heard.size() + 64, 0.0);
    const std::vector<double> want = in_band(heard, 3400.0, 44100.0);
    const std::vector<double> got = in_band(track, 3400.0, 44100.0);
    const std::size_t from = 44100 / 2, to = heard.size() - 2048;
    const double at_zero = snr_db(want, got, from, to, 0);

    EXPECT_GT(at_zero, 30.0);
    for (const int lag : {-32, -8, 8, 32}) EXPECT_LT(snr_db(want, got, from, to, lag), at_zero) << lag;
    // At 50 Hz the video keeps the machine's 50 Hz ticks.
    ASSERT_EQ(reelcart({"preview", "reelcart.rom", "--seconds", "1", "--hz", "50", "--out", "pal"}).exit_code, 0);
    const DecodedVideo pal = decode_video_file("pal/reelcart.mp4");
    EXPECT_EQ(pal.pictures.size(), 50u);
    EXPECT_NEAR(static_cast<double>(pal.frame_rate_num) / pal.frame_rate_den, 3579545.0 / 71364.0, 1e-3);
    std::printf("worst picture %.1f dB (tick %d), sound in band %.1f dB\n", worst, worst_tick, at_zero);
}

}  // namespace
