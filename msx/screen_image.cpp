#include "screen_image.h"

#include <png.h>

#include <array>

#include "colour_level.h"
#include "pixel_rule.h"
#include "whole_file.h"

RgbImage render_screen2(const Vdp& vdp)
{
    RgbImage image;
    image.rgb.resize(static_cast<std::size_t>(image.width * image.height * 3));
    std::array<std::array<std::uint8_t, 3>, 16> colours{};
    for (std::size_t i = 0; i < 16; ++i) {
        const PaletteEntry& entry = vdp.palette()[i];
        colours[i] = {colour_level_to_byte(entry.red), colour_level_to_byte(entry.green),
                      colour_level_to_byte(entry.blue)};
    }
    const int backdrop = vdp.reg(vdp_register::backdrop) & 15;
    const bool display_on = (vdp.reg(vdp_register::mode_1) & mode_1_display_on) != 0;
    // Graphic 2 addressing: registers 3 and 4 hold both the table base and a
    // mask over the character number (and line), as the TMS9918 applies it.
    const unsigned name_base = (vdp.reg(vdp_register::name_table) & 0x0F) << 10;
    const unsigned colour_register = vdp.reg(vdp_register::colour_table);
    const unsigned colour_base = (colour_register & 0x80) << 6;
    const unsigned colour_mask = ((colour_register & 0x7F) << 6) | 0x3F;
    const unsigned pattern_register = vdp.reg(vdp_register::pattern_table);
    const unsigned pattern_base = (pattern_register & 0x04) << 11;
    const unsigned pattern_mask = ((pattern_register & 0x03) << 8) | 0xFF;
    const auto& vram = vdp.vram();
    std::uint8_t* out = image.rgb.data();
    for (int y = 0; y < image.height; ++y) {
        for (int column = 0; column < 32; ++column) {
            const unsigned row = static_cast<unsigned>(y) >> 3;
            const unsigned line = static_cast<unsigned>(y) & 7;
            const unsigned character = ((row >> 3) << 8) | vram[(name_base + row * 32 + column) & 0x3FFF];
            const std::uint8_t pattern =
                vram[(pattern_base | ((character & pattern_mask) << 3) | line) & 0x3FFF];
            const std::uint8_t colour = vram[(colour_base | (((character << 3) | line) & colour_mask)) & 0x3FFF];
            for (int bit = 7; bit >= 0; --bit) {
                int index = pixel_colour(colour, pattern, 7 - bit);
                if (index == 0 || !display_on)
                    index = backdrop;
                const auto& rgb = colours[static_cast<std::size_t>(index)];
                *out++ = rgb[0];
                *out++ = rgb[1];
                *out++ = rgb[2];
            }
        }
    }
    return image;
}

namespace {
void append_png_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* buffer = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    buffer->insert(buffer->end(), data, data + length);
}
void flush_png_bytes(png_structp) {}

// libpng reports errors by longjmp, so everything with a destructor lives in
// the caller; false when encoding failed.
bool encode_png(const RgbImage& image, png_bytep* rows, std::vector<std::uint8_t>* encoded)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, encoded, append_png_bytes, flush_png_bytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

std::string write_png(const RgbImage& image, const std::string& path)
{
    // Encoded in memory, then saved whole, so that a failure leaves any
    // earlier file in place.
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(image.rgb.data() + static_cast<std::size_t>(y * image.width * 3));
    std::vector<std::uint8_t> encoded;
    if (!encode_png(image, rows.data(), &encoded))
        return path + ": cannot encode the PNG";
    const std::string message = save_whole_file(reelcart_file_messages, path, encoded.data(), encoded.size());
    return message.empty() ? message : path + ": " + message;
}
