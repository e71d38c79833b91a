#include "configuration_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string numbers(int count, int first = 1)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string((first + i) % 8) + " ";
    return text;
}

struct Scan {
    SectionResult result;
    std::array<std::int32_t, 48> table;
};

Scan scan(const std::string& text, const char* header)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.resize(text.size() + 4096, 0);  // the slack behind a loaded file
    Scan s{};
    s.table.fill(-1);
    s.result = find_section(bytes.data(), static_cast<std::int32_t>(text.size()), header, s.table.data(), 48);
    return s;
}

}  // namespace

TEST(FindSection, ResultsForPresentShortAndAbsentSections)
{
    const struct {
        std::string text;
        const char* header;
        SectionResult result;
    } cases[] = {
        {"", "* MSX1 palette", SectionResult::absent},
        {"* msx1 palette\n" + numbers(48), "* MSX1 palette", SectionResult::absent},
        {"*  MSX1 palette\n" + numbers(48), "* MSX1 palette", SectionResult::absent},
        {"* MSX1 palett", "* MSX1 palette", SectionResult::absent},  // would run past the end
        {"* MSX1 palette\n" + numbers(48), "* MSX1 palette", SectionResult::complete},
        {"* MSX1 palette\n" + numbers(47), "* MSX1 palette", SectionResult::too_few},
        {"* MSX1 palette\n" + numbers(47) + "\n* MSX2 palette\n" + numbers(48), "* MSX1 palette",
         SectionResult::too_few},
        {"* MSX1 palette\n" + numbers(60), "* MSX1 palette", SectionResult::complete},
    };
    for (const auto& c : cases) EXPECT_EQ(scan(c.text, c.header).result, c.result) << c.text;
}

TEST(FindSection, StarDirectlyAfterADigitIsConsumed)
{
    // The 47th number touches the next header: its "*" goes with the number,
    // and the 2 of "MSX2" becomes the 48th value; the MSX2 section still reads.
    std::string text = "* MSX1 palette\n" + numbers(46) + "5* MSX2 palette\n" + numbers(48, 3);
    const Scan first = scan(text, "* MSX1 palette");
    EXPECT_EQ(first.result, SectionResult::complete);
    EXPECT_EQ(first.table[46], 5);
    EXPECT_EQ(first.table[47], 2);
    const Scan second = scan(text, "* MSX2 palette");
    EXPECT_EQ(second.result, SectionResult::complete);
    EXPECT_EQ(second.table[0], 3);
}

TEST(FindSection, WhatCountsAsANumber)
{
    // Reading starts 8 bytes into the header, so its digit is not a value;
    // fractions give two numbers, minus signs are skipped, comments count.
    const Scan s = scan("* MSX1 palette ; note 7\n1.5, -3 x12 " + numbers(44), "* MSX1 palette");
    EXPECT_EQ(s.result, SectionResult::complete);
    EXPECT_EQ((std::vector<std::int32_t>(s.table.begin(), s.table.begin() + 5)),
              (std::vector<std::int32_t>{7, 1, 5, 3, 12}));
}

TEST(FindSection, ShortSectionKeepsWhatItRead)
{
    const Scan s = scan("* MSX2 palette 4 5 6 *", "* MSX2 palette");
    EXPECT_EQ(s.result, SectionResult::too_few);
    EXPECT_EQ(s.table[2], 6);
    EXPECT_EQ(s.table[3], -1);
}

namespace {

// A section as the writer puts it reads back as the same palette, under
// both headers and after text before it; a missing file reads as absent.
TEST(PaletteSection, WrittenTextReadsBackAsThePalette)
{
    Palette16 palette{};
    for (std::size_t i = 3; i < palette.size(); ++i) palette[i] = static_cast<std::int32_t>((i * 5) % 8);
    for (const std::string_view header : {msx1_palette_header, msx2_palette_header}) {
        const std::string text = "Colours 0-15, red green blue.\n" + palette_section_text(header, palette);
        const Scan s = scan(text, std::string(header).c_str());
        EXPECT_EQ(s.result, SectionResult::complete) << header;
        EXPECT_TRUE(std::equal(palette.begin(), palette.end(), s.table.begin())) << header;

        const std::string path = testing::TempDir() + "palette_section_test.txt";
        {
            std::ofstream out(path, std::ios::binary);
            out << text;
        }
        const ConfiguredPalette read = read_configured_palette(path, header, msx1_built_in_palette);
        EXPECT_EQ(read.section, SectionResult::complete);
        EXPECT_EQ(read.palette, palette);
        std::remove(path.c_str());
    }
    const ConfiguredPalette missing =
        read_configured_palette(testing::TempDir() + "no_such_palette_file.txt", msx2_palette_header, msx2_built_in_palette);
    EXPECT_EQ(missing.section, SectionResult::absent);
    EXPECT_EQ(missing.palette, msx2_built_in_palette);
}

}  // namespace
