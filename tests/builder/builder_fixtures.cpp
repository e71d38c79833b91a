#include "builder_fixtures.h"

#include <gtest/gtest.h>

#include "builder_workspace.h"
#include "picture_pair_writer.h"
#include "run_build.h"

namespace fs = std::filesystem;

WorkingFolder::WorkingFolder() : TemporaryFolder(Enter::yes)
{
    // Each test starts like a fresh program: the built-in palettes.
    restore_built_in_palettes();
}

bool run_build_and_check(const BuildForm& form, CapturedMessage& message)
{
    const int messages_before = message.count;
    const bool written = run_build(form, message);
    EXPECT_EQ(message.count, messages_before + 1) << message.text;
    EXPECT_EQ(builder_workspace().pool.count(), 0u) << "blocks left in the pool after: " << message.text;
    return written;
}

void write_sound_files(std::int32_t sound_length)
{
    std::vector<std::uint8_t> sound(static_cast<std::size_t>(sound_length));
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::uint8_t>(i % 251);
    write_file("sound.bin", sound);
    std::vector<std::uint8_t> table(768);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
    write_file("psgtable.bin", table);
}

std::vector<std::uint8_t> uniform_s02(std::uint8_t pattern, std::uint8_t colour)
{
    std::vector<std::uint8_t> image(14343, 0);
    image[0] = 0xFE;
    image[3] = 0xFF;
    image[4] = 0x37;
    for (std::size_t i = 0; i < 6144; ++i) {
        image[7 + i] = pattern;
        image[8199 + i] = colour;
    }
    return image;
}

RgbPicture uniform_picture(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    RgbPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = red;
            p[1] = green;
            p[2] = blue;
        }
    return picture;
}

void write_uniform_series(int first, int last, const std::vector<std::uint8_t>& s02, const RgbPicture& bitmap)
{
    const fs::path base = series_base("pictures", "p", first);
    write_file(base.string() + ".s02", s02);
    write_file(base.string() + ".bmp", bitmap_image(bitmap));
    for (int number = first + 1; number <= last; ++number) {
        const std::string link = series_base("pictures", "p", number);
        fs::create_symlink(fs::absolute(base.string() + ".s02"), link + ".s02");
        fs::create_symlink(fs::absolute(base.string() + ".bmp"), link + ".bmp");
    }
}

BuildFormValues series_form(int first, int last)
{
    BuildFormValues form;
    form.picture_path = series_base("pictures", "p", first) + ".s02";
    form.first_number = std::to_string(first);
    form.last_number = std::to_string(last);
    return form;
}

std::int32_t read_u16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8;
}
