// The picture pair as written is what the reader gives back, for pictures
// of several sizes; a file that cannot be written is named and nothing
// already on disk is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "block_pool.h"
#include "file_messages.h"
#include "picture_pair.h"
#include "series_naming.h"
#include "temporary_folder.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// Copies the raw bytes into a string, so a file can be compared with a plain literal and a
// mismatch prints readably.
std::string contents(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

// Each size makes the full trip: a computed frame and picture are written as a pair, both files
// are loaded again, and each is compared with what went in.
TEST(PicturePair, BuilderReadsBackWhatWasWritten)
{
    const TemporaryFolder temporary;
    const fs::path& folder = temporary.path();
    for (const auto& [width, height] : {std::pair{256, 192}, {8, 8}, {24, 16}, {200, 96}}) {
        SourceFrame frame{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3))};
        // Neighbouring bytes differ: 0, 7, 14 for the first pixel, then 22, 29, 36. Swapped
        // channels or a shifted row therefore cannot pass unnoticed.
        for (std::size_t i = 0; i < frame.rgb.size(); ++i) frame.rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
        ScreenPicture picture;
        // At one index the two tables never hold the same byte, as i * 5 and i * 3 + 17 differ by
        // an odd number, so tables written in the wrong order would show.
        for (std::size_t i = 0; i < picture.pattern.size(); ++i) {
            picture.pattern[i] = static_cast<std::uint8_t>(i * 5);
            picture.colour[i] = static_cast<std::uint8_t>(i * 3 + 17);
        }
        // Only the width goes into the name, so the sizes above need different widths to keep
        // their files apart.
        const std::string base = (folder / "pic").string() + std::to_string(width);
        ASSERT_EQ(write_picture_pair(base + "0000.s02", base + "0000.bmp", picture, frame), "");

        // Declared before the files loaded through it, so it is destroyed after them.
        BlockPool pool;
        const LoadedFile s02 = load_whole_file(pool, reelcart_file_messages, base + "0000.s02", 0);
        const LoadedFile bmp = load_whole_file(pool, reelcart_file_messages, base + "0000.bmp", 0);
        ScreenPicture read{};
        PictureGeometry geometry;
        auto shown = std::make_unique<RgbFrame>();
        ASSERT_EQ(read_screen2_image(base + "0000.s02", s02, read).message, "");
        ASSERT_EQ(read_bitmap_image(base + "0000.bmp", bmp, nullptr, geometry, *shown).message, "");
        EXPECT_EQ(read.pattern, picture.pattern);
        EXPECT_EQ(read.colour, picture.colour);
        EXPECT_EQ(geometry.width, width);
        EXPECT_EQ(geometry.height, height);
        // At width 8, pixel (1, 1) is number 9: its blue is frame byte 29 and byte 3 of the shown
        // row 1.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)  // the reader keeps the bitmap's blue, green, red order
                    ASSERT_EQ(shown->rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x * 3 + k)],
                              frame.rgb[static_cast<std::size_t>((y * width + x) * 3 + 2 - k)])
                        << width << "x" << height << " at " << x << "," << y;
    }
}

TEST(PicturePair, FailedWriteNamesTheFileAndKeepsWhatWasThere)
{
    const TemporaryFolder temporary;
    const fs::path& folder = temporary.path();
    const fs::path bmp = folder / "kept.bmp";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // pair is written.
    std::ofstream(bmp, std::ios::binary) << "earlier bitmap";
    // The parent folder does not exist, so this half of the pair cannot be opened, while the
    // bitmap's path is a good one.
    const std::string s02 = (folder / "missing" / "new.s02").string();
    const SourceFrame frame{8, 8, std::vector<std::uint8_t>(8 * 8 * 3, 100)};
    const std::string message = write_picture_pair(s02, bmp.string(), ScreenPicture{}, frame);
    EXPECT_NE(message.find(s02), std::string::npos) << message;
    EXPECT_EQ(contents(bmp), "earlier bitmap");
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

}  // namespace
