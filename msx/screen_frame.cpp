#include "screen_frame.h"

#include <cstring>

#include "colour_level.h"

RgbImage render_screen_frame(const Vdp& vdp)
{
    const RgbImage screen = render_screen2(vdp);
    RgbImage frame;
    frame.width = screen.width + 2 * screen_border_x;
    frame.height = screen.height + 2 * screen_border_y;
    const PaletteEntry& backdrop = vdp.palette()[static_cast<std::size_t>(vdp.reg(vdp_register::backdrop) & 15)];
    const std::uint8_t border[3] = {colour_level_to_byte(backdrop.red), colour_level_to_byte(backdrop.green),
                                    colour_level_to_byte(backdrop.blue)};
    frame.rgb.resize(static_cast<std::size_t>(frame.width * frame.height * 3));
    for (std::size_t at = 0; at < frame.rgb.size(); at += 3) std::memcpy(&frame.rgb[at], border, 3);
    const std::size_t row_bytes = static_cast<std::size_t>(screen.width * 3);
    for (int y = 0; y < screen.height; ++y)
        std::memcpy(&frame.rgb[static_cast<std::size_t>(((y + screen_border_y) * frame.width + screen_border_x) * 3)],
                    &screen.rgb[static_cast<std::size_t>(y) * row_bytes], row_bytes);
    return frame;
}

RgbImage scale_pixels(const RgbImage& image, int scale)
{
    RgbImage out;
    out.width = image.width * scale;
    out.height = image.height * scale;
    out.rgb.resize(static_cast<std::size_t>(out.width * out.height * 3));
    const std::size_t out_row = static_cast<std::size_t>(out.width * 3);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* row = &out.rgb[static_cast<std::size_t>(y * scale) * out_row];
        const std::uint8_t* in = &image.rgb[static_cast<std::size_t>(y * image.width * 3)];
        for (int x = 0; x < image.width; ++x)
            for (int k = 0; k < scale; ++k) std::memcpy(row + (x * scale + k) * 3, in + x * 3, 3);
        for (int k = 1; k < scale; ++k) std::memcpy(row + static_cast<std::size_t>(k) * out_row, row, out_row);
    }
    return out;
}
