#include "edit_text_parsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ParseIntegerText, ReadsLikeTheEditBoxes)
{
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"", 0},         {"abc", 0},     {"  42", 42},  {"\t\n-17", -17}, {"+8", 8},
        {"12abc", 12},   {"3.9", 3},     {"- 5", 0},    {"0007", 7},      {"1e3", 1},
        {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
        {"\xE3\x80\x80" "5", 0},  // a full-width space is not a blank
    };
    for (const auto& c : cases) EXPECT_EQ(parse_integer_text(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseRealText, ReadsFractionAndExponent)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},      {".", 0.0},       {"x1", 0.0},       {"30", 30.0},  {" 0.05", 0.05},
        {"-2.5e1", -25.0}, {"1e", 1.0},   {"1e+2x", 100.0},  {".5", 0.5},   {"5.", 5.0},
        {"29.97fps", 29.97}, {"1,5", 1.0}, {"0x10", 0.0},    {"inf", 0.0},  {"6E-1", 0.6},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_real_text(c.text), c.value) << '"' << c.text << '"';
    EXPECT_TRUE(std::isinf(parse_real_text("1e999")));
}
