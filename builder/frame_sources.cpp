#include "frame_sources.h"

#include <cstdio>
#include <cstring>

#include "file_messages.h"
#include "whole_file.h"

namespace {

constexpr std::int32_t bitmap_header_length = 54;

std::uint32_t read_u32(const std::uint8_t* at)
{
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

std::int32_t read_i32(const std::uint8_t* at) { return static_cast<std::int32_t>(read_u32(at)); }

std::uint16_t read_u16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// "<path> : <what is wrong> : <the same in English>", like the other messages.
std::string file_problem(const std::string& path, const char* japanese, const std::string& english)
{
    return path + " : " + japanese + " : " + english;
}

std::string size_text(std::int32_t width, std::int32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string check_s02_length(const std::string& path, const LoadedFile& s02)
{
    if (s02.length < s02_file_length)
        return file_problem(path, "S02ファイルが短すぎます",
                            "file is shorter than 14343 bytes (it has " + std::to_string(s02.length) + ")");
    return {};
}

// The bitmap's header, checked against what the picture area can hold.
std::string read_geometry(const std::string& path, const LoadedFile& bitmap, PictureGeometry& geometry)
{
    if (bitmap.length < bitmap_header_length)
        return file_problem(path, "ビットマップのヘッダが不完全です",
                            "bitmap header is shorter than 54 bytes");
    const std::uint8_t* header = bitmap.block;
    const std::int32_t width = read_i32(header + 18);
    const std::int32_t height = read_i32(header + 22);
    const std::uint16_t bits = read_u16(header + 28);
    const std::uint32_t compression = read_u32(header + 30);
    if (bits != 24 || compression != 0 || height <= 0)
        return file_problem(path, "画像形式が対応していません",
                            "bitmap must be 24-bit, uncompressed, stored bottom-up (it is " +
                                std::to_string(bits) + "-bit, compression " + std::to_string(compression) +
                                ", height " + std::to_string(height) + ")");
    if (width < 8 || height < 8 || width > 256 || height > 192 || width % 8 != 0)
        return file_problem(path, "画像サイズが対応していません",
                            "bitmap must be 8x8 to 256x192 pixels with a width that is a multiple of 8 (it is " +
                                size_text(width, height) + ")");
    geometry.width = width;
    geometry.stored_height = height;
    geometry.height = height - height % 8;
    geometry.columns = width / 8;
    geometry.rows = geometry.height / 8;
    return {};
}

// Copies rows 0 to H' − 1 of the picture, top first, from the bottom-up file;
// an odd number of dropped rows drops one more at the top than at the bottom.
std::string read_pixels(const std::string& path, const LoadedFile& bitmap, const PictureGeometry& geometry,
                        RgbFrame& frame)
{
    const std::int64_t data_offset = read_u32(bitmap.block + 10);
    const std::int64_t row_bytes = std::int64_t{geometry.width} * 3;
    const std::int64_t stride = (row_bytes + 3) / 4 * 4;
    const std::int64_t bottom_dropped = (geometry.stored_height - geometry.height) / 2;
    const std::int64_t needed = data_offset + (geometry.height - 1 + bottom_dropped) * stride + row_bytes;
    if (bitmap.length < needed)
        return file_problem(path, "ビットマップが短すぎます",
                            "bitmap is shorter than its pixel data (" + std::to_string(bitmap.length) +
                                " bytes, needs " + std::to_string(needed) + ")");
    for (std::int32_t k = 0; k < geometry.height; ++k) {
        const std::int64_t row_start = data_offset + (geometry.height - 1 - k + bottom_dropped) * stride;
        std::memcpy(frame.rows[static_cast<std::size_t>(k)].data(), bitmap.block + row_start,
                    static_cast<std::size_t>(row_bytes));
    }
    return {};
}

void expand_blocks(const ScreenPicture& picture, const PictureGeometry& geometry,
                   const PixelExpansionTable& expansion, PictureBlocks& blocks)
{
    for (std::int32_t by = 0; by < geometry.rows; ++by)
        for (std::int32_t bx = 0; bx < geometry.columns; ++bx) {
            const auto b = static_cast<std::size_t>(by * 32 + bx);
            for (std::size_t n = 0; n < 8; ++n)
                std::memcpy(&blocks.blocks[b][n * 8], expansion.row(picture.colour[b * 8 + n], picture.pattern[b * 8 + n]), 8);
        }
}

}  // namespace

std::string picture_file_name(const std::string& picture_path, std::int32_t number, const char* extension)
{
    const std::string base = picture_path.size() > 8 ? picture_path.substr(0, picture_path.size() - 8) : std::string();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(number));
    return base + digits + extension;
}

std::string decode_frame_sources(const std::string& s02_path, const LoadedFile& s02, const std::string& bmp_path,
                                 const LoadedFile& bmp, const PixelExpansionTable& expansion,
                                 const PictureGeometry* series_geometry, FrameSources& sources)
{
    if (std::string message = check_s02_length(s02_path, s02); !message.empty()) return message;

    PictureGeometry geometry;
    if (std::string message = read_geometry(bmp_path, bmp, geometry); !message.empty()) return message;
    if (series_geometry != nullptr && (geometry.width != series_geometry->width ||
                                       geometry.stored_height != series_geometry->stored_height))
        return file_problem(bmp_path, "画像サイズが最初の画像と異なります",
                            "bitmap is " + size_text(geometry.width, geometry.stored_height) +
                                " but the series began with " +
                                size_text(series_geometry->width, series_geometry->stored_height));
    if (std::string message = read_pixels(bmp_path, bmp, geometry, sources.current); !message.empty())
        return message;
    sources.geometry = geometry;

    std::memcpy(sources.picture.pattern.data(), s02.block + 7, sources.picture.pattern.size());
    std::memcpy(sources.picture.colour.data(), s02.block + 8199, sources.picture.colour.size());
    expand_blocks(sources.picture, geometry, expansion, sources.blocks);
    return {};
}

std::string load_frame_sources(BlockPool& pool, const std::string& picture_path, std::int32_t number,
                               const PixelExpansionTable& expansion, const PictureGeometry* series_geometry,
                               FrameSources& sources)
{
    const std::string s02_path = picture_file_name(picture_path, number, ".s02");
    const LoadedFile s02 = load_whole_file(pool, reelcart_file_messages, s02_path, 0);
    if (!s02.message.empty()) return s02.message;
    // A short picture is reported before its bitmap is tried.
    if (std::string message = check_s02_length(s02_path, s02); !message.empty()) return message;

    const std::string bmp_path = picture_file_name(picture_path, number, ".bmp");
    const LoadedFile bmp = load_whole_file(pool, reelcart_file_messages, bmp_path, 0);
    if (!bmp.message.empty()) return bmp.message;
    return decode_frame_sources(s02_path, s02, bmp_path, bmp, expansion, series_geometry, sources);
}
