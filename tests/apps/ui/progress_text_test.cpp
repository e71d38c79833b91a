#include <gtest/gtest.h>

#include "progress_text.h"

TEST(ProgressText, FourTruncatedDecimalsAfterTheWholePercent)
{
    const std::pair<double, const char*> cases[] = {
        {12.5, "進行度12.5000%"},     {0.00123, "進行度0.0012%"},
        {99.99999, "進行度99.9999%"}, {50.0, "進行度50.0000%"},
        {0.0, "進行度0.0000%"},       {100.0, "進行度100.0000%"},
        {33.33339, "進行度33.3333%"},
        // The fraction is taken before it is scaled: 1.025 - 1 is a little
        // under 0.025, so this reads 0249, where 1.025 x 10000 would give 0250.
        {1.025, "進行度1.0249%"},
    };
    for (const auto& [percent, text] : cases) EXPECT_EQ(progress_text(percent), text) << percent;
}
