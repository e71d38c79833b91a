#include "block_pool.h"

#include <gtest/gtest.h>

TEST(BlockPool, ReleaseEmptiesThePoolAndASecondReleaseDoesNothing)
{
    BlockPool pool;
    ASSERT_NE(pool.pool_allocate(10), nullptr);
    ASSERT_NE(pool.pool_allocate(20), nullptr);
    EXPECT_EQ(pool.count(), 2u);
    pool.pool_release_all();
    EXPECT_EQ(pool.count(), 0u);
    pool.pool_release_all();
    EXPECT_EQ(pool.count(), 0u);
}

TEST(BlockPool, RefusesABlockBeyondItsSlotsInsteadOfWritingPastThem)
{
    BlockPool pool;
    for (std::size_t i = 0; i < BlockPool::slot_count; ++i) ASSERT_NE(pool.pool_allocate(1), nullptr);
    EXPECT_EQ(pool.pool_allocate(1), nullptr);
    EXPECT_EQ(pool.count(), BlockPool::slot_count);
    pool.pool_release_all();
    EXPECT_NE(pool.pool_allocate(1), nullptr);
}
