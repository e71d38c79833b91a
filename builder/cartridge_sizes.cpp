#include "cartridge_sizes.h"

#include <algorithm>

#include "cartridge_layout.h"

std::vector<int> cartridge_sizes(RomType type)
{
    if (type == RomType::k16) return {1, 2, 4, 8, 16, 32};
    return {1, 2, 4, 8, 16};
}

CartridgeSizing::CartridgeSizing(RomType type, std::optional<int> chosen) : sizes_(cartridge_sizes(type))
{
    // The builder makes an 8 KB type 16 Mbit at most, whatever was asked.
    if (chosen) chosen_ = std::min(*chosen, sizes_.back());
}

std::optional<int> CartridgeSizing::next() const
{
    if (chosen_) return tried_.empty() ? chosen_ : std::nullopt;
    if (tried_.empty()) return sizes_.back();
    if (!last_.written() || !last_.fits) return std::nullopt;
    const auto holds = [&](int size) { return need_ <= std::int64_t{size} * cartridge_layout::bytes_per_mbit; };
    if (tried_.size() == 1) {
        const auto size = std::find_if(sizes_.begin(), sizes_.end(), holds);
        return size != sizes_.end() && *size < tried_.back() ? std::optional<int>(*size) : std::nullopt;
    }
    // Held back at that size: the next one up.
    if (tried_.size() == 2 && last_.used_bytes < need_) {
        const auto up = std::upper_bound(sizes_.begin(), sizes_.end(), tried_.back());
        if (up != sizes_.end()) return *up;
    }
    return std::nullopt;
}

void CartridgeSizing::built(int size, const BuildOutcome& outcome)
{
    if (tried_.empty()) need_ = outcome.used_bytes;
    tried_.push_back(size);
    last_ = outcome;
}
