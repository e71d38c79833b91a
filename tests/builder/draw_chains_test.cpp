// make's records as the engine reads them: listed blocks and runs of bytes
// for the longer chains, in the area's order. Each record is applied here to a model of VRAM,
// byte by byte as the engine writes it, and must leave the screen as the
// builder means it to be: every changed block new, every other byte of the
// picture area as it was, nothing written outside the two tables' picture
// rows but what is already there; and its length and cost are those the
// paced choice planned with.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "draw_chains.h"
#include "frame_record.h"
#include "screen_placement.h"

namespace {

struct Vram {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(0x4000, 0);
    std::vector<bool> written = std::vector<bool>(0x4000, false);
    void write(std::size_t address, std::uint8_t value)
    {
        bytes.at(address) = value;
        written.at(address) = true;
    }
};

// Plays a record's drawing into vram; returns the bytes it took. Its items
// must draw the screen from top to bottom: each starts at or after the place
// in its table where the one before it started.
std::size_t apply_record(const std::uint8_t* record, Vram& vram)
{
    std::size_t at = 0;
    std::size_t place = 0;
    for (std::size_t m = record[at]; m != 0; m = record[at]) {
        const std::size_t address = (record[at + 1] | record[at + 2] << 8) & 0x3FFF;
        EXPECT_GE(address & 0x1FFF, place) << "item at byte " << at;
        place = address & 0x1FFF;
        if (m == listed_block_mark) {
            for (std::size_t n = 0; n < 8; ++n) {
                vram.write(address + n, record[at + 3 + n]);
                vram.write(0x2000 + address + n, record[at + 11 + n]);
            }
            at += listed_block_bytes;
            continue;
        }
        EXPECT_LE(m, static_cast<std::size_t>(make_run_most_periods));
        for (std::size_t n = 0; n < 11 * m + 8; ++n) vram.write(address + n, record[at + 3 + n]);
        at += 3 + 11 * m + 8;
    }
    return at + 3;  // the items' end, the duration and the refill steps
}

struct ChainSpan {
    std::int32_t first, length;  // first block b, length (along b)
    std::uint8_t parts = both_parts;  // the tables its blocks change
};

struct ChainCase {
    const char* name;
    std::int32_t columns, rows;
    std::vector<ChainSpan> chains;
};

class ListedRecord : public testing::TestWithParam<ChainCase> {};

TEST_P(ListedRecord, LeavesTheScreenAsMeantAndCostsWhatWasPlanned)
{
    const ChainCase& c = GetParam();
    PictureGeometry geometry;
    geometry.columns = c.columns;
    geometry.rows = c.rows;
    geometry.width = 8 * c.columns;
    geometry.height = 8 * c.rows;

    // The screen before: every block of the area drawn with bytes of its
    // own; after: the changed ones anew.
    ScreenPicture before{}, after{};
    Vram vram;
    for (std::int32_t by = 0; by < c.rows; ++by)
        for (std::int32_t bx = 0; bx < c.columns; ++bx) {
            const auto b = static_cast<std::size_t>(by * 32 + bx);
            const std::size_t address = block_write_address(geometry, bx, by) & 0x3FFF;
            for (std::size_t n = 0; n < 8; ++n) {
                before.pattern[b * 8 + n] = static_cast<std::uint8_t>(b * 3 + n + 1);
                before.colour[b * 8 + n] = static_cast<std::uint8_t>(b * 5 + n + 2);
                vram.bytes[address + n] = before.pattern[b * 8 + n];
                vram.bytes[0x2000 + address + n] = before.colour[b * 8 + n];
            }
        }
    after = before;
    ChangedBlocks changed;
    changed.clear();
    std::vector<std::uint16_t> blocks;
    std::vector<std::uint8_t> parts_of(screen_blocks, 0);
    for (const ChainSpan& chain : c.chains)
        for (std::int32_t b = chain.first; b < chain.first + chain.length; ++b) {
            const auto at = static_cast<std::size_t>(b);
            changed.flags[at] = true;
            changed.parts[at] = chain.parts;
            parts_of[at] = chain.parts;
            blocks.push_back(static_cast<std::uint16_t>(b));
            for (std::size_t n = 0; n < 8; ++n) {
                if (chain.parts & pattern_part) after.pattern[at * 8 + n] = static_cast<std::uint8_t>(200 + n);
                if (chain.parts & colour_part) after.colour[at * 8 + n] = static_cast<std::uint8_t>(100 + b % 7 + n);
            }
        }

    // The cost the choice adds up block by block, in any order, is the
    // record's.
    std::mt19937 random(7);
    std::shuffle(blocks.begin(), blocks.end(), random);
    ChainCosts costs;
    costs.clear();
    for (const std::uint16_t b : blocks) {
        const DrawCost more = costs.with(b, parts_of[b]);
        costs.add(b, parts_of[b]);
        EXPECT_EQ(costs.total().cycles, more.cycles);
    }
    // (Spans listed one after the other make one chain.)
    std::vector<ChainSpan> joined;
    for (const ChainSpan& chain : c.chains) {
        if (!joined.empty() && joined.back().first + joined.back().length == chain.first) {
            joined.back().length += chain.length;
            joined.back().parts = static_cast<std::uint8_t>(joined.back().parts | chain.parts);
        } else {
            joined.push_back(chain);
        }
    }
    DrawCost expected;
    for (const ChainSpan& chain : joined) expected += chain_cost(chain.length, chain.parts);
    EXPECT_EQ(costs.total().cycles, expected.cycles);
    EXPECT_EQ(costs.total().bytes, expected.bytes);

    std::vector<std::uint8_t> record(20000, 0);
    const WrittenRecord written = write_listed_record(changed, after, geometry, 5, record.data());
    const std::size_t length = apply_record(record.data(), vram);
    EXPECT_EQ(static_cast<std::int64_t>(written.end - record.data()), listed_record_bytes(costs.total().bytes));
    EXPECT_EQ(static_cast<std::int64_t>(length), listed_record_bytes(costs.total().bytes));
    const std::optional<RecordExtent> extent = record_extent(record, true, 0);
    ASSERT_TRUE(extent.has_value());
    EXPECT_EQ(extent->bytes, static_cast<std::int64_t>(length));
    EXPECT_EQ(extent->duration, 5);
    // Every changed block is counted, whichever table its run writes.
    EXPECT_GE(extent->changed, static_cast<std::int64_t>(blocks.size()));

    // Byte by byte: the area as meant, the rest of the tables as it was
    // (0 from start-up), nothing past either table.
    for (std::size_t table : {0x0000u, 0x2000u}) {
        for (std::size_t n = 0; n < 6144; ++n) {
            const std::size_t g = n / 8;
            const std::int32_t bx = static_cast<std::int32_t>(g % 32) - first_column_address(geometry) / 8;
            const std::int32_t by = static_cast<std::int32_t>(g / 32) - (first_row_address(geometry) - 0x40);
            const bool inside = bx >= 0 && bx < c.columns && by >= 0 && by < c.rows;
            const auto at = static_cast<std::size_t>(by * 32 + bx) * 8 + n % 8;
            const std::uint8_t meant = !inside ? 0 : table == 0 ? after.pattern[at] : after.colour[at];
            ASSERT_EQ(vram.bytes[table + n], meant) << (table ? "colour" : "pattern") << " byte " << n;
        }
        for (std::size_t n = 6144; n < 8192; ++n) ASSERT_FALSE(vram.written[table + n]) << "past the table: " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ListedRecord,
    testing::Values(
        // Listed blocks alone; a chain just long enough for runs; one of a
        // whole run pair; one just past it, in two pieces.
        ChainCase{"listed", 32, 24, {{0, 1}, {5, 4}, {40, 2}}},
        ChainCase{"runs", 32, 24, {{10, 5}, {100, 56}, {300, 57}}},
        // Over row ends on a full-width area, and to the screen's last byte:
        // the last run starts early.
        ChainCase{"to_the_end", 32, 24, {{700, 68}}},
        ChainCase{"whole_screen", 32, 24, {{0, 768}}},
        // A narrow area: a chain ends at its row's end, and the run's last
        // bytes fall outside the area, where the colours are 0.
        ChainCase{"narrow", 14, 24, {{0, 14}, {32 * 5 + 3, 9}, {32 * 23, 14}}},
        ChainCase{"letterbox", 32, 18, {{0, 32 * 18}}},
        // Chains that change one table: runs of it alone from two blocks
        // on (a single block is listed, with both); a chain whose blocks
        // need different tables writes both.
        ChainCase{"colours_only", 32, 24, {{0, 1, colour_part}, {10, 2, colour_part}, {100, 130, colour_part}}},
        ChainCase{"patterns_only", 32, 24, {{40, 1, pattern_part}, {50, 3, pattern_part}, {300, 57, pattern_part}}},
        ChainCase{"mixed", 32, 24,
                  {{0, 3, colour_part}, {3, 3, pattern_part}, {200, 4, colour_part}, {204, 1, both_parts}}},
        ChainCase{"colours_only_narrow", 14, 24, {{32 * 2, 14, colour_part}, {32 * 23 + 12, 2, colour_part}}},
        // Listed blocks between runs, drawn in their place.
        ChainCase{"listed_between_runs", 32, 24, {{0, 20}, {100, 1}, {200, 30}, {400, 3}}}),
    [](const testing::TestParamInfo<ChainCase>& param) { return std::string(param.param.name); });

}  // namespace
