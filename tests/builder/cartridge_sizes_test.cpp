// Which sizes a clip is built at, one build after the other, and which one
// the cartridge ends up with.
#include <gtest/gtest.h>

#include "cartridge_layout.h"
#include "cartridge_sizes.h"

namespace {

constexpr std::int64_t mbit = cartridge_layout::bytes_per_mbit;

BuildOutcome built(std::int64_t used_bytes, bool fits = true)
{
    BuildOutcome outcome;
    outcome.used_bytes = used_bytes;
    outcome.fits = fits;
    return outcome;
}

struct SizingCase {
    const char* name;
    RomType type;
    std::optional<int> chosen;
    std::vector<std::int64_t> used;  // the bytes each build takes, in order
    std::vector<int> sizes;          // the sizes built at, in order
};

class Sizing : public testing::TestWithParam<SizingCase> {};

TEST_P(Sizing, BuildsAtTheseSizesInTurn)
{
    const SizingCase& c = GetParam();
    CartridgeSizing sizing(c.type, c.chosen);
    std::vector<int> sizes;
    for (std::optional<int> size = sizing.next(); size && sizes.size() < 10; size = sizing.next()) {
        ASSERT_LT(sizes.size(), c.used.size()) << "built once too often";
        sizing.built(*size, built(c.used[sizes.size()]));
        sizes.push_back(*size);
    }
    EXPECT_EQ(sizes, c.sizes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sizing,
    testing::Values(
        SizingCase{"chosen", RomType::k16, 2, {1 * mbit}, {2}},
        // An 8 KB type is never built above 16 Mbit.
        SizingCase{"chosen_above_the_type", RomType::k8, 32, {1 * mbit}, {16}},
        SizingCase{"smallest_that_holds", RomType::k16, std::nullopt, {3 * mbit, 3 * mbit}, {32, 4}},
        SizingCase{"exactly_full", RomType::k8, std::nullopt, {4 * mbit, 4 * mbit}, {16, 4}},
        SizingCase{"needs_the_largest", RomType::k16, std::nullopt, {20 * mbit}, {32}},
        // The room plan held the build at 4 Mbit back: 8 holds it whole.
        SizingCase{"held_back", RomType::k16, std::nullopt, {3 * mbit + 9, 3 * mbit, 3 * mbit + 9}, {32, 4, 8}},
        // Held back one size below the largest: the largest again.
        SizingCase{"held_back_below_the_largest", RomType::k8, std::nullopt, {7 * mbit + 1, 7 * mbit, 7 * mbit + 1},
                   {16, 8, 16}}),
    [](const testing::TestParamInfo<SizingCase>& param) { return std::string(param.param.name); });

// A clip that does not fit even at the largest size stays there: the build
// says what was left out.
TEST(Sizing, AClipTooLongForTheLargestStopsThere)
{
    CartridgeSizing sizing(RomType::k16, std::nullopt);
    ASSERT_EQ(sizing.next(), 32);
    sizing.built(32, built(32 * mbit, false));
    EXPECT_EQ(sizing.next(), std::nullopt);
}

}  // namespace
