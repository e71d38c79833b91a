#include "picture_files.h"

#include <algorithm>

#include "file_messages.h"
#include "whole_file.h"

namespace {

constexpr std::size_t vram_length = 0x3800;
constexpr std::size_t bsave_header_length = 7;
constexpr std::size_t name_table = 0x1800;
constexpr std::size_t sprite_attributes = 0x1B00;
constexpr std::size_t colour_table = 0x2000;
constexpr std::uint32_t bitmap_header_length = 54;

void store_u16(std::uint8_t* at, unsigned value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

void store_u32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i) & 0xFF);
}

std::string save(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (save_whole_file(reelcart_file_messages, path, bytes.data(), bytes.size()).empty()) return {};
    return path + ": cannot write the file";
}

}  // namespace

std::vector<std::uint8_t> screen2_file_image(const ScreenPicture& picture)
{
    std::vector<std::uint8_t> image(bsave_header_length + vram_length, 0);
    image[0] = 0xFE;  // BSAVE mark
    store_u16(&image[1], 0x0000);
    store_u16(&image[3], vram_length - 1);
    store_u16(&image[5], 0x0000);
    std::uint8_t* vram = &image[bsave_header_length];
    std::copy(picture.pattern.begin(), picture.pattern.end(), vram);
    for (std::size_t i = 0; i < screen_blocks; ++i) vram[name_table + i] = static_cast<std::uint8_t>(i & 0xFF);
    vram[sprite_attributes] = 0xD0;  // no sprites
    std::copy(picture.colour.begin(), picture.colour.end(), vram + colour_table);
    return image;
}

std::vector<std::uint8_t> bitmap_file_image(const SourceFrame& frame)
{
    const int stride = (frame.width * 3 + 3) / 4 * 4;
    const auto pixel_bytes = static_cast<std::uint32_t>(stride * frame.height);
    std::vector<std::uint8_t> image(bitmap_header_length + pixel_bytes, 0);
    image[0] = 'B';
    image[1] = 'M';
    store_u32(&image[2], bitmap_header_length + pixel_bytes);
    store_u32(&image[10], bitmap_header_length);
    store_u32(&image[14], 40);
    store_u32(&image[18], static_cast<std::uint32_t>(frame.width));
    store_u32(&image[22], static_cast<std::uint32_t>(frame.height));
    store_u16(&image[26], 1);   // planes
    store_u16(&image[28], 24);  // bits per pixel
    store_u32(&image[34], pixel_bytes);
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = &image[bitmap_header_length + static_cast<std::size_t>((frame.height - 1 - y) * stride)];
        const std::uint8_t* from = &frame.rgb[static_cast<std::size_t>(y * frame.width * 3)];
        for (int x = 0; x < frame.width; ++x) {
            row[x * 3] = from[x * 3 + 2];
            row[x * 3 + 1] = from[x * 3 + 1];
            row[x * 3 + 2] = from[x * 3];
        }
    }
    return image;
}

std::string write_picture_pair(const std::string& s02_path, const std::string& bmp_path, const ScreenPicture& picture,
                               const SourceFrame& frame)
{
    // Both encoded first, so that only the file system can fail half way.
    const std::vector<std::uint8_t> s02 = screen2_file_image(picture);
    const std::vector<std::uint8_t> bmp = bitmap_file_image(frame);
    if (std::string message = save(s02_path, s02); !message.empty()) return message;
    return save(bmp_path, bmp);
}
