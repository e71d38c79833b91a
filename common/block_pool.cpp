#include "block_pool.h"

#include <new>

std::uint8_t* BlockPool::pool_allocate(std::size_t n)
{
    // A 257th outstanding block is refused like an allocation failure.
    if (count_ == slot_count || n == 0) return nullptr;
    auto* block = new (std::nothrow) std::uint8_t[n];
    slots_[count_++] = block;  // the slot is used even when empty
    return block;
}

void BlockPool::pool_release_all()
{
    while (count_ > 0) {
        --count_;
        delete[] slots_[count_];
        slots_[count_] = nullptr;
    }
}
