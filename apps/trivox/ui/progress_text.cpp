/*
 * Formats with truncated integers, so nothing rounds up: 99.99999 gives 99.9999%, where "%.4f"
 * would print 100.0000%.
 */
#include "progress_text.h"

#include <cstdio>

std::string progress_text(double percent)
{
    const auto whole = static_cast<long long>(percent);
    const auto fraction = static_cast<long long>((percent - static_cast<double>(whole)) * 10000.0);
    char digits[64];
    std::snprintf(digits, sizeof digits, "%lld.%04lld%%", whole, fraction);
    return std::string("進行度") + digits;
}
