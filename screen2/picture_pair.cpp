/*
 * Turns a SCREEN 2 picture and its source frame into the bytes of two files, and turns such bytes
 * back into tables and pixel rows. Writing builds both images in memory, then saves them one after
 * the other. Reading works on files already loaded: it refuses a file that is too short or of the
 * wrong form before copying from it, so the copies stay inside both the file and the fixed-size
 * arrays. Both directions use the offsets below, so a change to one affects what is written and
 * what is read.
 */
#include "picture_pair.h"

#include <algorithm>
#include <cstring>

#include "file_messages.h"
#include "whole_file.h"

namespace {

// 0x3800 is 14336; with the 7 header bytes this makes the 14343 of s02_file_length, so the two
// must change together.
constexpr std::size_t vram_length = 0x3800;
constexpr std::size_t bsave_header_length = 7;
constexpr std::size_t name_table = 0x1800;
constexpr std::size_t sprite_attributes = 0x1B00;
// The 6144 colour bytes end at 0x2000 + 0x1800 = 0x3800, exactly the end of the saved VRAM.
constexpr std::size_t colour_table = 0x2000;
// 14 bytes of file header and 40 of information header.
constexpr std::uint32_t bitmap_header_length = 54;

// Low byte first, as both file formats want it, whatever the byte order of the host.
void store_u16(std::uint8_t* at, unsigned value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

void store_u32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i) & 0xFF);
}

std::uint32_t read_u32(const std::uint8_t* at)
{
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

// Signed, so that the negative height of a top-down bitmap shows as negative and can be refused.
std::int32_t read_i32(const std::uint8_t* at) { return static_cast<std::int32_t>(read_u32(at)); }

std::uint16_t read_u16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

std::string size_text(std::int32_t width, std::int32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string save(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // An empty text from save_whole_file means success; any other text is replaced by the message
    // below.
    if (save_whole_file(reelcart_file_messages, path, bytes.data(), bytes.size()).empty()) return {};
    return path + ": cannot write the file";
}

}  // namespace

std::vector<std::uint8_t> screen2_file_image(const ScreenPicture& picture)
{
    // Zero-filled, so the bytes that no table covers, such as 0x1B01 to 0x1FFF, are the same in
    // every image.
    std::vector<std::uint8_t> image(bsave_header_length + vram_length, 0);
    image[0] = 0xFE;  // BSAVE mark
    store_u16(&image[1], 0x0000);
    // The end address is inclusive: 0x37FF, stored as FF 37.
    store_u16(&image[3], vram_length - 1);
    store_u16(&image[5], 0x0000);
    std::uint8_t* vram = &image[bsave_header_length];
    std::copy(picture.pattern.begin(), picture.pattern.end(), vram);
    // The mask restarts the count at blocks 256 and 512, so each block shows the pattern stored at
    // its own position in its third.
    for (std::size_t i = 0; i < screen_blocks; ++i) vram[name_table + i] = static_cast<std::uint8_t>(i & 0xFF);
    // 0xD0 as the first sprite's Y ends the VDP's sprite list, so the zeros after it are not taken
    // for sprites.
    vram[sprite_attributes] = 0xD0;  // no sprites
    std::copy(picture.colour.begin(), picture.colour.end(), vram + colour_table);
    return image;
}

std::vector<std::uint8_t> bitmap_file_image(const SourceFrame& frame)
{
    // Rows are padded to a multiple of 4 bytes. A width that is a multiple of 8 gives a multiple
    // of 24 bytes, so such frames get no padding.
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
        // The file stores the bottom row first: of 96 rows, frame row 0 goes to stored row 95.
        std::uint8_t* row = &image[bitmap_header_length + static_cast<std::size_t>((frame.height - 1 - y) * stride)];
        const std::uint8_t* from = &frame.rgb[static_cast<std::size_t>(y * frame.width * 3)];
        for (int x = 0; x < frame.width; ++x) {
            // Red and blue change places, since a bitmap stores blue, green, red.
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
    return write_picture_pair(s02_path, bmp_path, picture_pair_images(picture, frame));
}

PicturePairImages picture_pair_images(const ScreenPicture& picture, const SourceFrame& frame)
{
    return {screen2_file_image(picture), bitmap_file_image(frame)};
}

std::string write_picture_pair(const std::string& s02_path, const std::string& bmp_path,
                               const PicturePairImages& images)
{
    // The bitmap is tried only once the .s02 is saved, so a message naming the bitmap means the
    // .s02 has already been replaced.
    if (std::string message = save(s02_path, images.s02); !message.empty()) return message;
    return save(bmp_path, images.bmp);
}

Fault read_screen2_image(const std::string& path, const LoadedFile& s02, ScreenPicture& picture)
{
    // The second copy below ends at 7 + 0x2000 + 6144 = 14343, so this length covers both copies.
    // A longer file passes and its extra bytes are ignored.
    if (s02.length < s02_file_length)
        return contents_fault(path, "S02ファイルが短すぎます",
                            "file is shorter than 14343 bytes (it has " + std::to_string(s02.length) + ")");
    std::memcpy(picture.pattern.data(), s02.block + bsave_header_length, picture.pattern.size());
    std::memcpy(picture.colour.data(), s02.block + bsave_header_length + colour_table, picture.colour.size());
    return {};
}

Fault read_bitmap_image(const std::string& path, const LoadedFile& bmp, const PictureGeometry* series_geometry,
                        PictureGeometry& geometry, RgbFrame& frame)
{
    // Comes before any header field is read; the last one used ends at byte 33.
    if (bmp.length < static_cast<std::int32_t>(bitmap_header_length))
        return contents_fault(path, "ビットマップのヘッダが不完全です", "bitmap header is shorter than 54 bytes");
    const std::uint8_t* header = bmp.block;
    const std::int32_t width = read_i32(header + 18);
    const std::int32_t height = read_i32(header + 22);
    const std::uint16_t bits = read_u16(header + 28);
    const std::uint32_t compression = read_u32(header + 30);
    if (bits != 24 || compression != 0 || height <= 0)
        return contents_fault(path, "画像形式が対応していません",
                            "bitmap must be 24-bit, uncompressed, stored bottom-up (it is " +
                                std::to_string(bits) + "-bit, compression " + std::to_string(compression) +
                                ", height " + std::to_string(height) + ")");
    // The upper bounds also protect the row copies below, as RgbFrame holds 192 rows of 256
    // pixels. The height need not be a multiple of 8, because it is cropped.
    if (width < 8 || height < 8 || width > 256 || height > 192 || width % 8 != 0)
        return contents_fault(path, "画像サイズが対応していません",
                            "bitmap must be 8x8 to 256x192 pixels with a width that is a multiple of 8 (it is " +
                                size_text(width, height) + ")");
    // Compares the height before cropping: 100 and 96 rows both keep 96, yet they do not match.
    if (series_geometry != nullptr && (width != series_geometry->width || height != series_geometry->stored_height))
        return contents_fault(path, "画像サイズが最初の画像と異なります",
                            "bitmap is " + size_text(width, height) + " but the series began with " +
                                size_text(series_geometry->width, series_geometry->stored_height));
    PictureGeometry read;
    read.width = width;
    read.stored_height = height;
    read.height = height - height % 8;
    read.columns = width / 8;
    read.rows = read.height / 8;

    // Rows 0 to H' − 1, top first, from the bottom-up file; an odd number of
    // dropped rows drops one more at the top than at the bottom.
    const std::int64_t data_offset = read_u32(bmp.block + 10);
    // 64-bit arithmetic, because the offset from the header may be any 32-bit value and the sums
    // must not wrap before the length check.
    const std::int64_t row_bytes = std::int64_t{width} * 3;
    const std::int64_t stride = (row_bytes + 3) / 4 * 4;
    // With 101 stored rows 96 are kept; of the 5 dropped, 5 / 2 = 2 are at the bottom and 3 at the
    // top.
    const std::int64_t bottom_dropped = (read.stored_height - read.height) / 2;
    // The end of the topmost kept row, the furthest byte read. For 16x101 pixels at offset 54 that
    // is 54 + (95 + 2) * 48 + 48 = 4758; the dropped rows above it may be absent.
    const std::int64_t needed = data_offset + (read.height - 1 + bottom_dropped) * stride + row_bytes;
    if (bmp.length < needed)
        return contents_fault(path, "ビットマップが短すぎます",
                            "bitmap is shorter than its pixel data (" + std::to_string(bmp.length) +
                                " bytes, needs " + std::to_string(needed) + ")");
    for (std::int32_t k = 0; k < read.height; ++k) {
        const std::int64_t row_start = data_offset + (read.height - 1 - k + bottom_dropped) * stride;
        std::memcpy(frame.rows[static_cast<std::size_t>(k)].data(), bmp.block + row_start,
                    static_cast<std::size_t>(row_bytes));
    }
    // Set only after every check, so a fault leaves the caller's geometry as it was. Rows of frame
    // from H' on are not written.
    geometry = read;
    return {};
}
