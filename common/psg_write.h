#pragma once
// One write to a PSG register at its moment: what the test machine logs and
// what the sound renderer (heard_sound.h) turns into the sound a listener hears.
#include <cstdint>

struct PsgWrite {
    std::uint64_t clock = 0;  // T-state of the OUT's write cycle
    std::uint8_t reg = 0;     // 0-15
    std::uint8_t value = 0;   // as written (the register keeps the bits it has)
};
