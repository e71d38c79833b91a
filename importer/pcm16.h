#pragma once
// A sound track's samples as the converter takes them.
#include <cstdint>
#include <vector>

// The samples as 16-bit values, count of them: the loudest peak raised or
// lowered to just under full scale (the PSG's few levels need all the range
// they can get), cut or padded with silence to count.
std::vector<std::int16_t> to_pcm16(const std::vector<float>& samples, std::size_t count);
