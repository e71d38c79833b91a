#include "rom_image.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace {

struct Assembly {
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> sound;
    std::array<std::uint8_t, 768> table{};
    Palette16 palette = msx2_built_in_palette;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(4194304, 0);

    Assembly(std::size_t stream_length, std::size_t sound_length) : stream(stream_length), sound(sound_length)
    {
        std::iota(stream.begin(), stream.end(), std::uint8_t{1});
        std::iota(sound.begin(), sound.end(), std::uint8_t{100});
        std::iota(table.begin(), table.end(), std::uint8_t{7});
    }
    RomContents contents(RomType type, PictureGeometry geometry = {256, 192, 192, 32, 24}) const
    {
        return RomContents{type,   8 * 131072, stream, sound, std::span<const std::uint8_t, 768>(table), palette,
                           false,  1234,       geometry, 60, 240};
    }
};

}  // namespace

TEST(RomImage, LayoutAndHeaderAroundTheEngine)
{
    for (RomType type : {RomType::k16, RomType::k8, RomType::k8_kon}) {
        Assembly a(300, 500);
        // An engine image that fills its space exactly; its bytes are not looked at.
        const std::vector<std::uint8_t> engine(static_cast<std::size_t>(cartridge_layout::engine_area_length(type)), 0xEE);
        assemble_rom_image(a.contents(type), engine, a.image.data());
        const std::size_t start = type == RomType::k16 ? 2646 : 2660;
        EXPECT_EQ(static_cast<std::size_t>(cartridge_layout::data_start(type)), start);
        const std::vector<std::uint8_t> header(a.image.begin(), a.image.begin() + 16);
        const std::size_t sound_start = start + 300;
        const std::size_t unit = type == RomType::k16 ? 16384 : 8192;
        const auto address = sound_start % unit + 0x4000;
        EXPECT_EQ(header, (std::vector<std::uint8_t>{0x41, 0x42, 0x30, 0x43, static_cast<std::uint8_t>(sound_start / unit),
                                                     static_cast<std::uint8_t>(address & 0xFF),
                                                     static_cast<std::uint8_t>(address >> 8), 1234 & 0xFF, 1234 >> 8,
                                                     0x40, 24, 0, 32, 60, 96, 240}));
        EXPECT_TRUE(std::equal(a.table.begin(), a.table.end(), a.image.begin() + 16));
        EXPECT_TRUE(std::all_of(a.image.begin() + 784, a.image.begin() + 816, [](auto b) { return b == 0; }));
        EXPECT_EQ(a.image[815], 0);
        EXPECT_EQ(a.image[start - 1], 0xEE);  // the engine ends right before the data
        EXPECT_TRUE(std::equal(a.stream.begin(), a.stream.end(), a.image.begin() + static_cast<long>(start)));
        EXPECT_TRUE(std::equal(a.sound.begin(), a.sound.end(), a.image.begin() + static_cast<long>(sound_start)));
        EXPECT_TRUE(std::all_of(a.image.begin() + static_cast<long>(sound_start + 500), a.image.end(),
                                [](auto b) { return b == 0; }));
    }
}

TEST(RomImage, SoundBankAndAddressWorkedExample)
{
    const struct {
        RomType type;
        std::size_t stream;
        int bank, address;
    } cases[] = {
        {RomType::k16, 100000, 6, 0x50F6},
        {RomType::k8, 100000, 12, 0x5104},
        {RomType::k8_kon, 100000, 12, 0x5104},
        {RomType::k16, 16384 * 2 - 2646, 2, 0x4000},  // a bank boundary
        {RomType::k16, 0, 0, 0x4000 + 2646},
    };
    for (const auto& c : cases) {
        Assembly a(c.stream, 10);
        assemble_rom_image(a.contents(c.type), {}, a.image.data());
        EXPECT_EQ(a.image[4], c.bank);
        EXPECT_EQ(a.image[5] | a.image[6] << 8, c.address);
    }
}

TEST(RomImage, GeometryCentresThePicture)
{
    const struct {
        PictureGeometry geometry;
        std::vector<std::uint8_t> fields;  // bytes 9-14 less buffer units
    } cases[] = {
        {{256, 192, 192, 32, 24}, {0x40, 24, 0, 32, 96}},
        {{128, 96, 96, 16, 12}, {0x46, 12, 64, 16, 24}},
        {{24, 21, 16, 3, 2}, {0x4B, 2, 112, 3, 1}},
        {{8, 8, 8, 1, 1}, {0x4B, 1, 120, 1, 1}},
    };
    for (const auto& c : cases) {
        Assembly a(0, 0);
        assemble_rom_image(a.contents(RomType::k16, c.geometry), {}, a.image.data());
        EXPECT_EQ((std::vector<std::uint8_t>{a.image[9], a.image[10], a.image[11], a.image[12], a.image[14]}), c.fields);
    }
}

TEST(RomImage, PaletteBlockWithColourCompatibility)
{
    Assembly a(0, 0);
    RomContents contents = a.contents(RomType::k16);
    contents.colour_compat = true;
    assemble_rom_image(contents, {}, a.image.data());
    EXPECT_EQ(a.image[784], 1);
    EXPECT_EQ(a.image[785], 0);
    // MSX2 colour 2 is 1, 6, 1; colour 15 is 7, 7, 7.
    EXPECT_EQ(a.image[786], 0);  // colour 1 is black
    EXPECT_EQ(a.image[788], 0x11);
    EXPECT_EQ(a.image[789], 6);
    EXPECT_EQ(a.image[786 + 2 * 14], 0x77);
    EXPECT_EQ(a.image[787 + 2 * 14], 7);
    EXPECT_EQ(a.image[816], 0);  // nothing past the block
}
