#include "volume_table.h"

#include <gtest/gtest.h>

namespace {

TEST(SelectVolumeTable, MostUsedFirstAndEqualCountsBySmallerTriple)
{
    TripleHistogram histogram{};
    histogram[0x500] = 7;
    histogram[0x123] = 9;
    histogram[0x400] = 7;
    histogram[0xFFF] = 1;
    const VolumeTable table = select_volume_table(histogram);
    EXPECT_EQ(table[0], 0x123);
    EXPECT_EQ(table[1], 0x400);
    EXPECT_EQ(table[2], 0x500);
    EXPECT_EQ(table[3], 0xFFF);
    // Fewer than 256 used: the rest repeats the last one picked.
    for (std::size_t k = 4; k < 256; ++k) ASSERT_EQ(table[k], 0xFFF) << k;
    for (std::uint32_t count : histogram) ASSERT_EQ(count, 0u);  // spent
}

TEST(SelectVolumeTable, NothingCountedGivesTheStartTripleEverywhere)
{
    TripleHistogram histogram{};
    const VolumeTable table = select_volume_table(histogram);
    for (VolumeTriple t : table) ASSERT_EQ(t, start_triple);
}

TEST(VolumeTablePlanes, HoldVolumesAThenBThenC)
{
    VolumeTable table{};
    table.fill(0x000);
    table[0] = 0x123;
    table[255] = 0xFED;
    std::uint8_t planes[768];
    write_volume_table_planes(table, planes);
    EXPECT_EQ(planes[0], 1);
    EXPECT_EQ(planes[256], 2);
    EXPECT_EQ(planes[512], 3);
    EXPECT_EQ(planes[255], 15);
    EXPECT_EQ(planes[511], 14);
    EXPECT_EQ(planes[767], 13);
}

}  // namespace
