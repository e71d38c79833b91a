#include "frame_sources.h"

#include <gtest/gtest.h>

#include <memory>

#include "builder_fixtures.h"
#include "picture_pair_writer.h"

namespace {

struct Loader {
    BlockPool pool;
    std::unique_ptr<PixelExpansionTable> expansion = std::make_unique<PixelExpansionTable>();
    std::unique_ptr<FrameSources> sources = std::make_unique<FrameSources>();
    Loader() { build_pixel_expansion_table(*expansion); }
    std::string load(std::int32_t number, const PictureGeometry* series = nullptr)
    {
        const std::string message = load_frame_sources(pool, "pictures/p0000.s02", number, *expansion, series, *sources).message;
        pool.pool_release_all();
        return message;
    }
};

// A bitmap whose row y (from the top) has red = y, so the kept rows show.
RgbPicture numbered_rows(int width, int height)
{
    RgbPicture picture = uniform_picture(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.pixel(x, y)[0] = static_cast<std::uint8_t>(y);
    return picture;
}

void write_pair(int number, const std::vector<std::uint8_t>& s02, const std::vector<std::uint8_t>& bmp)
{
    const std::string base = series_base("pictures", "p", number);
    write_file(base + ".s02", s02);
    write_file(base + ".bmp", bmp);
}

}  // namespace

TEST(PictureFileName, FourDigitsReplaceThePickedNumber)
{
    EXPECT_EQ(picture_file_name("clip/take0001.S02", 42, ".s02"), "clip/take0042.s02");
    EXPECT_EQ(picture_file_name("clip/take0001.S02", 42, ".bmp"), "clip/take0042.bmp");
    EXPECT_EQ(picture_file_name("a9999.s02", 7, ".bmp"), "a0007.bmp");
    EXPECT_EQ(picture_file_name("a9999.s02", 0, ".s02"), "a0000.s02");
    EXPECT_EQ(picture_file_name("9999.s02", 9999, ".s02"), "9999.s02");
}

TEST(LoadFrameSources, DropsOddRowsAtTheTopFirst)
{
    const struct {
        int height, kept, first_row;
    } cases[] = {{96, 96, 0}, {100, 96, 2}, {101, 96, 3}, {192, 192, 0}};
    for (const auto& c : cases) {
        WorkingFolder folder;
        write_pair(0, uniform_s02(0, 0), bitmap_image(numbered_rows(16, c.height)));
        Loader loader;
        ASSERT_EQ(loader.load(0), "");
        const PictureGeometry& g = loader.sources->geometry;
        EXPECT_EQ(g.height, c.kept);
        EXPECT_EQ(g.rows, c.kept / 8);
        EXPECT_EQ(g.columns, 2);
        // Pixels are kept in the bitmap's order blue, green, red.
        EXPECT_EQ(loader.sources->current.rows[0][2], c.first_row) << c.height;
        EXPECT_EQ(loader.sources->current.rows[static_cast<std::size_t>(c.kept - 1)][15 * 3 + 2],
                  c.first_row + c.kept - 1);
    }
}

TEST(LoadFrameSources, ExpandsTheScreenPictureIntoBlocks)
{
    WorkingFolder folder;
    std::vector<std::uint8_t> s02 = uniform_s02(0x00, 0x00);
    s02[7 + (1 * 32 + 2) * 8 + 3] = 0x81;     // block (2, 1), row 3: pattern
    s02[8199 + (1 * 32 + 2) * 8 + 3] = 0xF4;  // and colours 15 on 4
    write_pair(5, s02, bitmap_image(uniform_picture(256, 192, 9, 9, 9)));
    Loader loader;
    ASSERT_EQ(loader.load(5), "");
    const auto& block = loader.sources->blocks.blocks[34];
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 24, block.begin() + 32),
              (std::vector<std::uint8_t>{15, 4, 4, 4, 4, 4, 4, 15}));
    EXPECT_EQ(loader.sources->picture.colour[34 * 8 + 3], 0xF4);
}

TEST(LoadFrameSources, MissingFilesNameThemselves)
{
    WorkingFolder folder;
    std::filesystem::create_directory("pictures");
    Loader loader;
    EXPECT_EQ(loader.load(3), "pictures/p0003.s02ファイルが見つかりません : file not found");
    write_file("pictures/p0003.s02", uniform_s02(0, 0));
    EXPECT_EQ(loader.load(3), "pictures/p0003.bmpファイルが見つかりません : file not found");
}

TEST(LoadFrameSources, RefusesPicturesTheAreaCannotHold)
{
    const auto bitmap = [](int width, int height) { return bitmap_image(uniform_picture(width, height, 1, 2, 3)); };
    const auto patched = [&](std::size_t offset, std::uint8_t value) {
        auto bytes = bitmap(16, 16);
        bytes[offset] = value;
        return bytes;
    };
    auto top_down = bitmap(16, 16);
    top_down[22] = 0xF0, top_down[23] = top_down[24] = top_down[25] = 0xFF;  // height −16
    auto truncated = bitmap(16, 16);
    truncated.pop_back();
    auto short_s02 = uniform_s02(0, 0);
    short_s02.pop_back();
    const std::vector<std::uint8_t> header_only(53, 0);

    const struct {
        std::vector<std::uint8_t> s02, bmp;
        std::string message;
    } cases[] = {
        {short_s02, bitmap(16, 16),
         "pictures/p0000.s02 : S02ファイルが短すぎます : file is shorter than 14343 bytes (it has 14342)"},
        {uniform_s02(0, 0), header_only,
         "pictures/p0000.bmp : ビットマップのヘッダが不完全です : bitmap header is shorter than 54 bytes"},
        {uniform_s02(0, 0), patched(28, 32),
         "pictures/p0000.bmp : 画像形式が対応していません : bitmap must be 24-bit, uncompressed, stored bottom-up "
         "(it is 32-bit, compression 0, height 16)"},
        {uniform_s02(0, 0), patched(30, 1),
         "pictures/p0000.bmp : 画像形式が対応していません : bitmap must be 24-bit, uncompressed, stored bottom-up "
         "(it is 24-bit, compression 1, height 16)"},
        {uniform_s02(0, 0), top_down,
         "pictures/p0000.bmp : 画像形式が対応していません : bitmap must be 24-bit, uncompressed, stored bottom-up "
         "(it is 24-bit, compression 0, height -16)"},
        {uniform_s02(0, 0), bitmap(12, 16),
         "pictures/p0000.bmp : 画像サイズが対応していません : bitmap must be 8x8 to 256x192 pixels with a width "
         "that is a multiple of 8 (it is 12x16)"},
        {uniform_s02(0, 0), bitmap(264, 16),
         "pictures/p0000.bmp : 画像サイズが対応していません : bitmap must be 8x8 to 256x192 pixels with a width "
         "that is a multiple of 8 (it is 264x16)"},
        {uniform_s02(0, 0), bitmap(16, 193),
         "pictures/p0000.bmp : 画像サイズが対応していません : bitmap must be 8x8 to 256x192 pixels with a width "
         "that is a multiple of 8 (it is 16x193)"},
        {uniform_s02(0, 0), bitmap(16, 7),
         "pictures/p0000.bmp : 画像サイズが対応していません : bitmap must be 8x8 to 256x192 pixels with a width "
         "that is a multiple of 8 (it is 16x7)"},
        {uniform_s02(0, 0), truncated,
         "pictures/p0000.bmp : ビットマップが短すぎます : bitmap is shorter than its pixel data (821 bytes, needs "
         "822)"},
    };
    for (const auto& c : cases) {
        WorkingFolder folder;
        write_pair(0, c.s02, c.bmp);
        Loader loader;
        EXPECT_EQ(loader.load(0), c.message);
    }
}

TEST(LoadFrameSources, EveryBitmapMatchesTheFirstOfTheSeries)
{
    WorkingFolder folder;
    write_pair(0, uniform_s02(0, 0), bitmap_image(uniform_picture(128, 96, 0, 0, 0)));
    write_pair(1, uniform_s02(0, 0), bitmap_image(uniform_picture(128, 100, 0, 0, 0)));
    Loader loader;
    ASSERT_EQ(loader.load(0), "");
    const PictureGeometry first = loader.sources->geometry;
    EXPECT_EQ(loader.load(0, &first), "");
    EXPECT_EQ(loader.load(1, &first),
              "pictures/p0001.bmp : 画像サイズが最初の画像と異なります : bitmap is 128x100 but the series began "
              "with 128x96");
}
