#include "volume_model.h"

#include <cmath>
#include <gtest/gtest.h>

#include "candidate_row.h"
#include "level_table.h"
#include "reference_search.h"

namespace {

// Square-and-multiply power, as the level rule states it.
double power(double base, int n)
{
    double result = 1.0;
    for (; n != 0; n >>= 1) {
        if (n & 1) result *= base;
        base *= base;
    }
    return result;
}

TEST(VolumeModel, LevelTableFollowsTheThreeDecibelRule)
{
    EXPECT_EQ(level_table[0], 0);
    for (int k = 1; k < 16; ++k) {
        const double level = power(1.41421356, 15) * power(1.41421356, k) * 2 / 3 + 0.5;
        EXPECT_EQ(level_table[static_cast<std::size_t>(k)], static_cast<std::int32_t>(level)) << k;
    }
}

TEST(VolumeModel, SumsRunFromSilenceToFullScaleIn761Groups)
{
    const VolumeModel& model = build_model_tables();
    EXPECT_EQ(model.triple_sums[0], 0);
    EXPECT_EQ(model.triple_sums[0xFFF], 65535);
    EXPECT_EQ(model.triple_sums[0xDDD], 32769);
    EXPECT_EQ(model.triple_sums[0x123], 171 + 241 + 341);
    const SumGroups& groups = model.all_triples;
    ASSERT_EQ(groups.group_count, 761);
    int largest = 0;
    for (int g = 0; g < groups.group_count; ++g) {
        largest = std::max(largest, groups.first[static_cast<std::size_t>(g) + 1] - groups.first[static_cast<std::size_t>(g)]);
    }
    EXPECT_EQ(largest, 9);
}

std::vector<VolumeTriple> triples_of(const CandidateRow& row)
{
    std::vector<VolumeTriple> out;
    for (int k = 0; k < row.count(); ++k) out.push_back(row[k].triple);
    return out;
}

TEST(CandidateRows, RowOfSilenceListsTheSixExactTriplesThenTheNearestInTripleOrder)
{
    CandidateRow row;
    fill_candidate_row(build_model_tables().all_triples, 32768, first_pass_row_length, nullptr, row);
    ASSERT_EQ(row.count(), 256);
    const std::vector<VolumeTriple> all = triples_of(row);
    const std::vector<VolumeTriple> start(all.begin(), all.begin() + 10);
    EXPECT_EQ(start, (std::vector<VolumeTriple>{0x0DF, 0x0FD, 0xD0F, 0xDF0, 0xF0D, 0xFD0, 0xBBF, 0xBFB, 0xDDD, 0xFBB}));
    EXPECT_EQ(row[0].cost, 0);
    EXPECT_EQ(row[8].cost, 1);
    EXPECT_EQ(row[8].rank, 8);
}

TEST(CandidateRows, MatchThePlainSortOfAllTriples)
{
    const SumGroups& groups = build_model_tables().all_triples;
    ReferenceTables reference;
    CandidateRow row;
    for (std::int32_t v = 0; v < 65536; v += (v < 200 || v > 65300) ? 1 : 37) {
        fill_candidate_row(groups, v, first_pass_row_length, nullptr, row);
        const auto& expected = reference.row(v);
        ASSERT_EQ(triples_of(row), std::vector<VolumeTriple>(expected.begin(), expected.end())) << "row " << v;
    }
    fill_candidate_row(groups, 0, first_pass_row_length, nullptr, row);
    EXPECT_EQ(row[0].triple, 0);
    fill_candidate_row(groups, 65535, first_pass_row_length, nullptr, row);
    EXPECT_EQ(row[0].triple, 0xFFF);
}

TEST(ChangeAllowed, HoldsExactlyWhenNoChannelRisesWhileAnotherFalls)
{
    EXPECT_TRUE(change_allowed(spread_triple(0x123), spread_triple(0x456)));
    EXPECT_TRUE(change_allowed(spread_triple(0x456), spread_triple(0x123)));
    EXPECT_FALSE(change_allowed(spread_triple(0x153), spread_triple(0x234)));
    ReferenceTables reference;
    long allowed = 0;
    for (int p = 0; p < 4096; ++p) {
        const auto from = spread_triple(static_cast<VolumeTriple>(p));
        EXPECT_TRUE(change_allowed(from, from));
        for (int q = 0; q < 4096; ++q) {
            const bool ok = change_allowed(from, spread_triple(static_cast<VolumeTriple>(q)));
            allowed += ok;
            ASSERT_EQ(ok, reference.forbidden[static_cast<std::size_t>(p * 4096 + q)] == 0) << p << " " << q;
        }
    }
    EXPECT_EQ(allowed, 5026816);
}

}  // namespace
