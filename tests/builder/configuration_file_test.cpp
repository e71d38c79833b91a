#include "configuration_file.h"

#include <gtest/gtest.h>

#include <array>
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
