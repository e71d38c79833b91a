// The colours the quantiser optimises for are the ones the test machine's
// screen shows: a quantised picture, loaded into the VDP the way the .s02
// file holds it, renders to exactly the pixels the quantiser expects, on the
// MSX1 and on the MSX2 palette.
#include <gtest/gtest.h>

#include "picture_pair.h"
#include "picture_quantiser.h"
#include "screen_image.h"
#include "vdp.h"

namespace {

// The BSAVE image's VRAM in the VDP, in SCREEN 2 (pattern table 0x0000, name
// table 0x1800, colour table 0x2000), the display on and a black backdrop.
void load_screen2(Vdp& vdp, const std::vector<std::uint8_t>& s02)
{
    std::uint64_t clock = 0;
    const auto control = [&](int value) { vdp.write_control(static_cast<std::uint8_t>(value), clock += 40, 0); };
    const int registers[8] = {0x02, 0x40, 0x06, 0xFF, 0x03, 0x36, 0x07, 0x01};
    for (int r = 0; r < 8; ++r) {
        control(registers[r]);
        control(0x80 | r);
    }
    control(0x00);
    control(0x40);
    for (std::size_t i = 7; i < s02.size(); ++i) vdp.write_data(s02[i], clock += 40, 0);
}

TEST(ShownColours, QuantiserExpectsWhatTheScreenShows)
{
    SourceFrame frame{256, 192, std::vector<std::uint8_t>(256 * 192 * 3)};
    for (std::size_t i = 0; i < frame.rgb.size(); ++i) frame.rgb[i] = static_cast<std::uint8_t>((i * 37 + i / 768 * 11) % 256);
    for (const bool msx2 : {false, true}) {
        QuantiserSettings settings;
        settings.palette = msx2 ? msx2_built_in_palette : msx1_built_in_palette;
        PictureQuantiser quantiser(settings);
        const ScreenPicture picture = quantiser.quantise(frame);
        Vdp vdp(msx2);
        load_screen2(vdp, screen2_file_image(picture));
        const RgbImage screen = render_screen2(vdp);
        EXPECT_EQ(screen.rgb, shown_picture(picture, settings.palette, 256, 192).rgb) << (msx2 ? "MSX2" : "MSX1");
    }
}

}  // namespace
