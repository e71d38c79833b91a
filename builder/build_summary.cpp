#include "build_summary.h"

#include <cstdio>

#include "cartridge_layout.h"

std::string build_summary(std::int64_t used_bytes, bool fits, std::int32_t selection_frames,
                          std::int32_t output_clock)
{
    constexpr std::int64_t mbit = cartridge_layout::bytes_per_mbit;
    char size[48];
    std::snprintf(size, sizeof size, "%lld.%02lld", static_cast<long long>(used_bytes / mbit),
                  static_cast<long long>(used_bytes % mbit * 100 / mbit));
    std::string text = std::string(size) + " Mbit : ";
    if (!fits) text += " data over : ";
    text += std::to_string(selection_frames) + " frames : " + std::to_string(output_clock / 60) + " seconds";
    return text;
}
