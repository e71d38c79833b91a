#pragma once
// One frame's picture pair (screen2/picture_pair.h), turned into the forms
// the frame loop works on.
#include <array>
#include <span>
#include <cstdint>
#include <string>

#include "block_pool.h"
#include "colour_model.h"
#include "fault.h"
#include "picture_pair.h"
#include "screen_picture.h"
#include "series_naming.h"
#include "whole_file.h"

// For each block b = by × 32 + bx of the picture area, its 64 pixels as colour
// indices, row by row from the top.
struct PictureBlocks {
    std::array<std::array<std::uint8_t, 64>, screen_blocks> blocks;
};

struct FrameSources {
    ScreenPicture picture;
    RgbFrame current;
    PictureGeometry geometry;
    PictureBlocks blocks;
};

// Decodes a pair already in memory (the images as load_whole_file gives
// them; the paths only name the files in messages) into sources, refusing a
// picture or bitmap that is too short or of a form the picture area cannot
// hold. series_geometry as below.
Fault decode_frame_sources(const std::string& s02_path, const LoadedFile& s02, const std::string& bmp_path,
                           const LoadedFile& bmp, const PixelExpansionTable& expansion,
                           const PictureGeometry* series_geometry, FrameSources& sources);

// Loads the pair for one picture number into sources. The file images stay in
// the pool. series_geometry, when given, is the size of the series' first
// bitmap, which every later one must match.
Fault load_frame_sources(BlockPool& pool, const std::string& picture_path, std::int32_t number,
                         const PixelExpansionTable& expansion, const PictureGeometry* series_geometry,
                         FrameSources& sources);

// Where a build takes the pictures of its series from: the files found
// through the picked picture's path, or their images already in memory
// (numbered from 0; the path then only names them in messages).
class PictureSource {
public:
    PictureSource(BlockPool& pool, std::string picture_path, std::span<const PicturePairImages> images = {})
        : pool_(pool), picture_path_(std::move(picture_path)), images_(images), in_memory_(!images.empty())
    {
    }

    const std::string& picture_path() const { return picture_path_; }

    Fault load(std::int32_t number, const PixelExpansionTable& expansion, const PictureGeometry* series_geometry,
               FrameSources& sources) const;

private:
    BlockPool& pool_;
    std::string picture_path_;
    std::span<const PicturePairImages> images_;
    bool in_memory_;
};
