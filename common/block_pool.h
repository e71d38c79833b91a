#pragma once
// The block pool: fixed memory blocks that a command takes one by one and
// gives back all at once when it ends. Blocks are not zeroed when taken.
#include <array>
#include <cstddef>
#include <cstdint>

class BlockPool {
public:
    static constexpr std::size_t slot_count = 256;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { pool_release_all(); }

    // A block of n bytes, valid until the next pool_release_all; nullptr when
    // the memory cannot be had or every slot is taken (never written past).
    std::uint8_t* pool_allocate(std::size_t n);
    // Frees every block, newest first; on an empty pool it does nothing.
    void pool_release_all();
    std::size_t count() const { return count_; }

private:
    std::array<std::uint8_t*, slot_count> slots_{};
    std::size_t count_ = 0;
};
