#pragma once
// The two lookup tables that make comparing pictures cheap: the SCREEN 2
// pixel rule for every pattern and colour byte (screen2/pixel_rule.h) and
// the distance between two colours of the working palette.
#include <array>
#include <cstdint>

#include "palette.h"
#include "pixel_rule.h"

// [new colour × 16 + shown colour]: 30·|Δred| + 59·|Δgreen| + 11·|Δblue|,
// the luma weights scaled by 100 on absolute differences.
using ColorDistanceTable = std::array<std::int32_t, 256>;
void build_color_distance_table(const Palette16& palette, ColorDistanceTable& table);
