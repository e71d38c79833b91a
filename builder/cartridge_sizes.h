#pragma once
// The sizes a cartridge can have, and the one a clip is built at: the size
// asked for; else a build at the largest size tells how many bytes the clip
// takes, then the smallest size that holds them is built, and the next one
// up when the paced choice's room plan held that build back (it spreads the
// room evenly over the clip, so a clip that needs its bytes in bursts can
// need more than its total).
#include <cstdint>
#include <optional>
#include <vector>

#include "build_outcome.h"
#include "rom_type.h"

// In Mbit, smallest first: the 8 KB mappers reach 16 Mbit, ASCII16 32.
std::vector<int> cartridge_sizes(RomType type);

class CartridgeSizing {
public:
    // chosen: the size the user asked for, if any.
    CartridgeSizing(RomType type, std::optional<int> chosen);
    // The size to build at next; nothing when the last build is the cartridge.
    std::optional<int> next() const;
    void built(int size, const BuildOutcome& outcome);

private:
    std::vector<int> sizes_;
    std::optional<int> chosen_;
    std::vector<int> tried_;
    BuildOutcome last_;
    std::int64_t need_ = 0;  // of the build at the largest size
};
