/*
 * Checks the penalty rules for choosing a mask, each one alone, on small matrices drawn as text.
 * Picture turns the strings into a matrix, and Transposed swaps rows and columns so that one
 * drawing tests a rule in both directions. The expected penalties are written out by hand, with
 * cases on both sides of each threshold. The last test compares the hand-written bit count with
 * std::popcount, first on edge patterns and then on a repeatable pseudo-random sequence.
 */
#include "qrcode/Encoder.h"
#include "qrcode/PackedRows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {
namespace {

// A matrix drawn as text, one string a row: '#' dark, '.' light.
TByteMatrix Picture(const std::vector<std::string>& rows) {
  // The first string sets the width, so there must be at least one row and no row may be longer
  // than the first.
  TByteMatrix m(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      m.SetCell(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), rows[y][x] == '#');
    }
  }
  return m;
}

// An n x n light matrix with one row replaced.
std::vector<std::string> OneRow(std::size_t n, std::size_t y, const std::string& row) {
  std::vector<std::string> rows(n, std::string(n, '.'));
  // y must be below n, and the row should be n long to keep the matrix square.
  rows[y] = row;
  return rows;
}

std::vector<std::string> Transposed(const std::vector<std::string>& rows) {
  std::vector<std::string> t(rows[0].size(), std::string(rows.size(), '.'));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) t[x][y] = rows[y][x];
  }
  return t;
}

TEST(MaskPenaltyTest, RunsOfFiveOrMore) {
  // A run of n >= 5 cells of one colour costs n - 2: 11 light cells cost 9, and a whole line of 21
  // costs 19.
  const struct {
    const char* Name;
    const char* Row;
    std::int32_t Penalty;
  } cases[] = {
      {"run of 4", "####.#.#.#.#.#.#.#.#.", 0},     {"run of 5", "#####.#.#.#.#.#.#.#.#", 3},
      {"run of 6", "######.#.#.#.#.#.#.#.", 4},     {"run of 11, light", "...........#.#.#.#.#.", 9},
      {"two runs", "#####.#.#.#.#.#......", 3 + 4}, {"one colour", ".....................", 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TEncoder::LineRunPenalty(Picture({c.Row}), true), c.Penalty);
    // The picture is now one cell wide, and false makes the rule read down columns.
    EXPECT_EQ(TEncoder::LineRunPenalty(Picture(Transposed({c.Row})), false), c.Penalty);
  }
  // Runs do not continue from one line into the next.
  EXPECT_EQ(TEncoder::LineRunPenalty(Picture({".#.#.####", "####.#.#."}), true), 0);
}

TEST(MaskPenaltyTest, TwoByTwoBlocks) {
  // Overlapping squares count separately, at 3 each: 4 * 3 = 12.
  EXPECT_EQ(TEncoder::BlockPenalty(Picture({"#.#.#.#",  //
                                            ".###.#.",  //
                                            "####.#.",  //  a 3 x 3 dark block holds four squares
                                            ".###.#.",  //
                                            "#.#.#.#"})),
            12);
  EXPECT_EQ(TEncoder::BlockPenalty(Picture({"#.#.", ".#.#", "#.#."})), 0);
  // Light squares cost as much as dark ones.
  EXPECT_EQ(TEncoder::BlockPenalty(Picture({"..", ".."})), 3);
}

TEST(MaskPenaltyTest, FinderLikePatterns) {
  // The pattern #.###.# costs 40 when four light cells lie next to it on at least one side. Cells
  // beyond the edge do not count as light, which is why the pattern at the right edge with a dark
  // cell before it costs nothing.
  const struct {
    const char* Name;
    std::string Row;
    std::int32_t Penalty;
  } cases[] = {
      {"light after", "#.###.#....", 40},
      {"at the right edge, light before", "....#.###.#", 40},
      {"at the right edge, dark before", "#...#.###.#", 0},
      {"light on both sides counts once", "....#.###.#....", 40},
      {"three light after only", "#.###.#...#", 0},
      {"not the pattern", "#.##..#....", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Row 3 exists in each case, since the rows are 11 or 15 long. The light rows around it add no
    // pattern of their own.
    const auto rows = OneRow(c.Row.size(), 3, c.Row);
    EXPECT_EQ(TEncoder::FinderLikePenalty(Picture(rows)), c.Penalty) << "along a row";
    EXPECT_EQ(TEncoder::FinderLikePenalty(Picture(Transposed(rows))), c.Penalty) << "down a column";
  }
}

TEST(MaskPenaltyTest, BalanceInWholeFivePercentSteps) {
  const struct {
    std::int32_t Side, Dark, Penalty;
  } cases[] = {{21, 242, 0}, {21, 243, 10}, {21, 199, 0}, {21, 198, 10}, {25, 375, 20}, {21, 441, 100}, {21, 0, 100}};
  // Each whole 5% away from half dark costs 10. Of 441 cells, 242 are 54.9% and cost nothing, 243
  // are 55.1% and cost 10; 375 of 625 are exactly 60%, two steps, so 20.
  for (const auto& c : cases) {
    TByteMatrix m(c.Side, c.Side);
    // Cells fill row by row; only their number matters to this rule.
    for (std::int32_t i = 0; i < c.Dark; ++i) m.SetCell(i % c.Side, i / c.Side, true);
    EXPECT_EQ(TEncoder::BalancePenalty(m), c.Penalty) << c.Side << " side, " << c.Dark << " dark";
  }
}

// The penalty rules count set bits by hand where the processor has no
// popcount instruction. Where it has one the mask trials use it, so the
// symbol tests may never run the hand count: it is checked here.
TEST(MaskPenaltyTest, HandCountOfSetBits) {
  const std::uint64_t words[] = {0,
                                 1,
                                 ~std::uint64_t{0},
                                 std::uint64_t{1} << 63,
                                 0x5555555555555555ull,
                                 0x8000000000000001ull,
                                 0x0123456789ABCDEFull,
                                 0xFFFFFFFF00000000ull};
  for (const auto w : words) EXPECT_EQ(detail::TBitLine<1>::PopCount(w), std::popcount(w)) << std::hex << w;
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 1000; ++i) {
    // These xorshift steps never turn a nonzero word into zero, and the fixed seed repeats the
    // same 1000 words on each run.
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    ASSERT_EQ(detail::TBitLine<1>::PopCount(x), std::popcount(x)) << std::hex << x;
  }
}

}  // namespace
}  // namespace korvane
