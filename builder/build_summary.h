#pragma once
// The text shown after a successful build: the used size in Mbit with two
// decimals (truncated), " data over : " when the frames did not all fit, the
// frames in which blocks were selected and the playing time in seconds.
#include <cstdint>
#include <string>

std::string build_summary(std::int64_t used_bytes, bool fits, std::int32_t selection_frames,
                          std::int32_t output_clock);
