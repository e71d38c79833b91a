#include "frame_sources.h"

#include <cstring>

#include "file_messages.h"
#include "whole_file.h"

namespace {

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

std::string decode_frame_sources(const std::string& s02_path, const LoadedFile& s02, const std::string& bmp_path,
                                 const LoadedFile& bmp, const PixelExpansionTable& expansion,
                                 const PictureGeometry* series_geometry, FrameSources& sources)
{
    if (std::string message = read_screen2_image(s02_path, s02, sources.picture); !message.empty()) return message;
    if (std::string message = read_bitmap_image(bmp_path, bmp, series_geometry, sources.geometry, sources.current);
        !message.empty())
        return message;
    expand_blocks(sources.picture, sources.geometry, expansion, sources.blocks);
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
    if (std::string message = read_screen2_image(s02_path, s02, sources.picture); !message.empty()) return message;

    const std::string bmp_path = picture_file_name(picture_path, number, ".bmp");
    const LoadedFile bmp = load_whole_file(pool, reelcart_file_messages, bmp_path, 0);
    if (!bmp.message.empty()) return bmp.message;
    return decode_frame_sources(s02_path, s02, bmp_path, bmp, expansion, series_geometry, sources);
}
