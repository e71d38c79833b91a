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

Fault decode_frame_sources(const std::string& s02_path, const LoadedFile& s02, const std::string& bmp_path,
                           const LoadedFile& bmp, const PixelExpansionTable& expansion,
                           const PictureGeometry* series_geometry, FrameSources& sources)
{
    if (Fault fault = read_screen2_image(s02_path, s02, sources.picture); fault.failed()) return fault;
    if (Fault fault = read_bitmap_image(bmp_path, bmp, series_geometry, sources.geometry, sources.current);
        fault.failed())
        return fault;
    expand_blocks(sources.picture, sources.geometry, expansion, sources.blocks);
    return {};
}

Fault load_frame_sources(BlockPool& pool, const std::string& picture_path, std::int32_t number,
                         const PixelExpansionTable& expansion, const PictureGeometry* series_geometry,
                         FrameSources& sources)
{
    const std::string s02_path = picture_file_name(picture_path, number, ".s02");
    const LoadedFile s02 = load_whole_file(pool, reelcart_file_messages, s02_path, 0);
    if (!s02.message.empty()) return load_fault(reelcart_file_messages, s02, s02_path);
    // A short picture is reported before its bitmap is tried.
    if (Fault fault = read_screen2_image(s02_path, s02, sources.picture); fault.failed()) return fault;

    const std::string bmp_path = picture_file_name(picture_path, number, ".bmp");
    const LoadedFile bmp = load_whole_file(pool, reelcart_file_messages, bmp_path, 0);
    if (!bmp.message.empty()) return load_fault(reelcart_file_messages, bmp, bmp_path);
    return decode_frame_sources(s02_path, s02, bmp_path, bmp, expansion, series_geometry, sources);
}

namespace {

// A file image held in memory, as load_whole_file would have given it.
LoadedFile held_file(const std::vector<std::uint8_t>& bytes)
{
    LoadedFile file;
    file.block = const_cast<std::uint8_t*>(bytes.data());  // only read
    file.length = static_cast<std::int32_t>(bytes.size());
    return file;
}

}  // namespace

Fault PictureSource::load(std::int32_t number, const PixelExpansionTable& expansion,
                          const PictureGeometry* series_geometry, FrameSources& sources) const
{
    if (!in_memory_) return load_frame_sources(pool_, picture_path_, number, expansion, series_geometry, sources);
    const std::string s02_path = picture_file_name(picture_path_, number, ".s02");
    if (number < 0 || static_cast<std::size_t>(number) >= images_.size())
        return file_fault(reelcart_file_messages, FileError::not_found, s02_path);
    const PicturePairImages& pair = images_[static_cast<std::size_t>(number)];
    return decode_frame_sources(s02_path, held_file(pair.s02), picture_file_name(picture_path_, number, ".bmp"),
                                held_file(pair.bmp), expansion, series_geometry, sources);
}
