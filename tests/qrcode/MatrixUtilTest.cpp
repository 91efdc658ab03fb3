/*
 * Checks how a symbol's matrix is filled: fixed patterns, format and version words, and the masked
 * data bits. Expected values come from known words, from a separate long division for the format
 * word, and from StepByStep, which places the data by a plain zigzag walk to compare with
 * BuildMatrix. The placing steps run on a matrix first cleared to empty (-1), and the data goes
 * last because it takes whatever cells are still empty. Failed() tells whether a TMatrixUtil met a
 * failed check, so tests that read it keep the object by name instead of using a temporary.
 */
#include "qrcode/MatrixUtil.h"

#include "qrcode/Encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The argument is the level's index, which differs from its format bits: index 1 has format bits
// 0, index 0 has 1.
constexpr auto Level = &TErrorCorrectionLevel::FromIndex;

std::string Bits(const TBitArray& bits) {
  std::string s;
  // Bit 0 of the array comes first, so the text reads in the order the bits were appended.
  for (std::int32_t i = 0; i < bits.BitCount(); ++i) s += bits.GetBit(i) ? '1' : '0';
  return s;
}

// The format word worked out by long division over GF(2), bit 14 first.
std::string ExpectedFormatWord(std::int32_t formatBits, std::int32_t mask) {
  // Five data bits: the level's format bits above the three mask bits.
  const std::uint32_t data = static_cast<std::uint32_t>(formatBits * 8 + mask);
  std::uint32_t rem = data << 10;
  // 0x537 has degree 10, so clearing bits 14 to 10 in turn leaves a remainder of at most ten bits,
  // which fits under the shifted data.
  for (int bit = 14; bit >= 10; --bit) {
    if (rem & (1u << bit)) rem ^= 0x537u << (bit - 10);
  }
  // The final XOR keeps data 0 from giving an all-light word: it gives 0x5412 itself, the first
  // known word in the FormatWords test.
  const std::uint32_t word = ((data << 10) | rem) ^ 0x5412u;
  std::string s;
  for (int bit = 14; bit >= 0; --bit) s += (word >> bit) & 1u ? '1' : '0';
  return s;
}

std::int32_t CountEmpty(const TByteMatrix& m) {
  std::int32_t empty = 0;
  for (std::int32_t y = 0; y < m.RowCount(); ++y) {
    for (std::int32_t x = 0; x < m.ColumnCount(); ++x) empty += TMatrixUtil::IsEmptyCell(m.GetCell(x, y));
  }
  return empty;
}

// Cells still empty once everything but the data is placed.
std::int32_t FreeCells(std::int32_t version) {
  const std::int32_t n = 4 * version + 17;
  TByteMatrix m(n, n);
  TMatrixUtil util;
  util.ClearToEmpty(m);
  util.PlaceFunctionPatterns(version, m);
  // Level and mask are arbitrary here: they change the values of the format cells, not how many
  // there are.
  util.PlaceFormatInfo(Level(0), 0, m);
  util.PlaceVersionInfo(version, m);
  // The function returns a value, so a fatal ASSERT would not compile here.
  EXPECT_FALSE(util.Failed());
  return CountEmpty(m);
}

TEST(MatrixUtilTest, FormatWords) {
  const struct {
    std::uint8_t Level;
    std::int32_t Mask;
    const char* Word;
  } known[] = {{1, 0, "101010000010010"}, {0, 0, "111011111000100"}, {3, 7, "000100000111011"}};
  for (const auto& c : known) {
    TBitArray bits;
    TMatrixUtil().FormatInfoBits(Level(c.Level), c.Mask, bits);
    EXPECT_EQ(Bits(bits), c.Word);
  }
  for (std::uint8_t l = 0; l < 4; ++l) {
    for (std::int32_t mask = 0; mask < 8; ++mask) {
      TBitArray bits;
      TMatrixUtil util;
      util.FormatInfoBits(Level(l), mask, bits);
      EXPECT_EQ(Bits(bits), ExpectedFormatWord(Level(l).FormatBits(), mask));
      EXPECT_FALSE(util.Failed());
    }
  }
  TBitArray none;
  // Masks run from 0 to 7; mask 8 must leave the array empty instead of producing a word for
  // another mask.
  TMatrixUtil().FormatInfoBits(Level(0), 8, none);
  EXPECT_EQ(none.BitCount(), 0);
}

TEST(MatrixUtilTest, VersionWords) {
  const struct {
    std::int32_t Version;
    // The first six bits are the version and the other twelve the BCH remainder: 000111 is 7, and
    // 110010010100 is 0xC94.
    const char* Word;
  } cases[] = {{7, "000111110010010100"}, {8, "001000010110111100"}, {40, "101000110001101001"}};
  for (const auto& c : cases) {
    TBitArray bits;
    TMatrixUtil().VersionInfoBits(c.Version, bits);
    EXPECT_EQ(Bits(bits), c.Word) << "version " << c.Version;
  }
}

TEST(MatrixUtilTest, FreeCellCountsBeforeTheDataWalk) {
  // Not every count is a multiple of 8: version 1 has 208 = 26 * 8, but version 2 has 359 = 44 * 8
  // + 7, which leaves seven cells that no codeword fills.
  const struct { std::int32_t Version, Free; } cases[] = {{1, 208}, {2, 359}, {7, 1568}, {14, 4651}, {40, 29648}};
  for (const auto& c : cases) EXPECT_EQ(FreeCells(c.Version), c.Free) << "version " << c.Version;
}

TEST(MatrixUtilTest, EveryVersionBuildsWithoutAFailedCheck) {
  for (std::int32_t version = 1; version <= 40; ++version) {
    const std::int32_t n = 4 * version + 17;
    TBitArray bits;
    // The division rounds down to whole codewords, so leftover cells get no bits and must still be
    // filled by the build.
    for (std::int32_t i = 0; i < FreeCells(version) / 8; ++i) bits.AppendBits(static_cast<std::uint32_t>(i * 37), 8);
    TByteMatrix m(n, n);
    TMatrixUtil util;
    util.BuildMatrix(bits, Level(2), version, version % 8, m);
    EXPECT_FALSE(util.Failed()) << "version " << version;
    EXPECT_EQ(m.GetCell(8, n - 8), 1) << "dark module, version " << version;
    for (std::int32_t y = 0; y < n; ++y) {
      // -1 marks an empty cell, so none may be left once the symbol is built.
      for (std::int32_t x = 0; x < n; ++x) ASSERT_NE(m.GetCell(x, y), -1) << x << "," << y;
    }
  }
}

// The symbol as the building steps define it, run one by one on an empty
// matrix, with the data bits placed by the zigzag walk written out here
// cell by cell: column pairs from the right edge, column 6 skipped, the
// first pair upward, each data cell taking the next bit (0 once they run
// out) inverted where the mask condition holds.
TByteMatrix StepByStep(const TBitArray& bits, const TErrorCorrectionLevel& level, std::int32_t version,
                       std::int32_t mask) {
  const std::int32_t n = 4 * version + 17;
  TByteMatrix m(n, n);
  TMatrixUtil steps;
  steps.ClearToEmpty(m);
  steps.PlaceFunctionPatterns(version, m);
  steps.PlaceFormatInfo(level, mask, m);
  steps.PlaceVersionInfo(version, m);
  std::int32_t k = 0;
  bool upward = true;
  // The side is odd, so pairs starting at n - 1 would reach column 6 as the right one of a pair.
  for (std::int32_t right = n - 1; right > 0; right -= 2) {
    // Column 6 holds the vertical timing pattern. Moving to 5 makes the last pairs (5, 4), (3, 2)
    // and (1, 0); without it, column 0 would never be visited.
    if (right == 6) right = 5;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t y = upward ? n - 1 - i : i;
      for (const std::int32_t x : {right, right - 1}) {
        // Cells already taken by patterns or format and version words are passed over without
        // using up a bit.
        if (m.GetCell(x, y) != -1) continue;
        const bool bit = k < bits.BitCount() && bits.GetBit(k);
        // k keeps counting past the end of the bits, so the remaining cells take 0 and are still
        // masked.
        ++k;
        // For two booleans, != is XOR: the mask inverts the bit where its condition holds.
        m.SetCell(x, y, bit != TMatrixUtil::MaskCondition(mask, x, y));
      }
    }
    // The direction turns after each pair, including the one moved from column 6 to 5.
    upward = !upward;
  }
  return m;
}

TEST(MatrixUtilTest, BuildMatrixFromTheLayoutIsTheSymbolOfTheSteps) {
  // Every version, levels and masks turning, a bit stream with no pattern;
  // also the mask trials, which leave the symbol with the chosen mask behind.
  for (std::int32_t version = 1; version <= 40; ++version) {
    const std::int32_t n = 4 * version + 17;
    const auto level = Level(static_cast<std::uint8_t>(version % 4));
    // 3 and 8 share no factor, so any eight versions in a row use all eight masks. Version 5, for
    // example, is built with level 1 and mask 7.
    const std::int32_t mask = (version * 3) % 8;
    TBitArray bits;
    for (std::int32_t i = 0; i < FreeCells(version) / 8; ++i) {
      // Leftover cells beyond the last whole byte get no bits, so both builders must agree on
      // filling them with masked zeros.
      bits.AppendBits(static_cast<std::uint32_t>(i * 73 + version) & 0xFF, 8);
    }
    TByteMatrix built(n, n), trials(n, n);
    TMatrixUtil().BuildMatrix(bits, level, version, mask, built);
    ASSERT_EQ(built.CellRows(), StepByStep(bits, level, version, mask).CellRows()) << "version " << version;

    const std::int32_t chosen = TEncoder::SelectMask(bits, level, version, trials);
    ASSERT_GE(chosen, 0);
    // built still holds the earlier symbol, so this also needs BuildMatrix to give a result that
    // does not depend on what the matrix held before.
    TMatrixUtil().BuildMatrix(bits, level, version, chosen, built);
    ASSERT_EQ(trials.CellRows(), built.CellRows()) << "version " << version;
  }
}

TEST(MatrixUtilTest, NoSymbolWhereTheVersionAndTheMatrixDisagree) {
  // clang-format off
  const struct {
    const char* Name;
    // Side 17 equals 4 * 0 + 17, so version 0 has to be refused for its range, not for a size
    // mismatch. The last two cases have valid versions and fail on size alone.
    std::int32_t Version, Side;
  } cases[] = {
      {"version 0", 0, 17}, {"version 41", 41, 177}, {"negative version", -1, 21},
      {"version 1 in a version 2 matrix", 1, 25}, {"version 40 in a version 39 matrix", 40, 173},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TByteMatrix matrix(c.Side, c.Side);
    // 7 is not a value a symbol cell takes, and (0, 0) is a finder corner that a build would
    // overwrite, so the marker shows whether anything was written.
    matrix.SetCell(0, 0, 7);
    TMatrixUtil util;
    util.BuildMatrix(TBitArray(), Level(0), c.Version, 0, matrix);
    EXPECT_TRUE(util.Failed());
    EXPECT_EQ(matrix.GetCell(0, 0), 7);  // nothing written
    // -1 is the answer when no mask can be chosen, and the matrix must stay untouched here too.
    EXPECT_EQ(TEncoder::SelectMask(TBitArray(), Level(0), c.Version, matrix), -1);
    EXPECT_EQ(matrix.GetCell(0, 0), 7);
  }
}

TEST(MatrixUtilTest, AlignmentPatternsSitOnTheirCentres) {
  const struct {
    std::int32_t Version;
    // Centres lie on a grid of coordinates, without those that would fall on the three finders:
    // version 7 uses 6, 22 and 38, so 9 - 3 = 6 patterns.
    std::vector<std::pair<int, int>> Centres;
  } cases[] = {
      {1, {}},
      {2, {{18, 18}}},
      {7, {{22, 6}, {6, 22}, {22, 22}, {38, 22}, {22, 38}, {38, 38}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.Version));
    const std::int32_t n = 4 * c.Version + 17;
    TByteMatrix m(n, n);
    TMatrixUtil util;
    util.ClearToEmpty(m);
    util.PlaceFindersAndSeparators(m);
    util.PlaceDarkModule(m);
    // Counted after the finders, separators and dark module, so the later difference covers only
    // alignment and timing cells.
    const std::int32_t freeBefore = CountEmpty(m);
    util.PlaceAlignmentPatterns(c.Version, m);
    util.PlaceTimingPatterns(m);
    EXPECT_FALSE(util.Failed());
    // Each timing line runs between two 8-cell finder and separator areas, leaving n - 16 cells.
    // For version 7 that is 2 * 29 = 58, and 25 * 6 + 58 - 10 = 198 cells are filled in all.
    const std::int32_t timing = 2 * (n - 16);
    EXPECT_EQ(freeBefore - CountEmpty(m), 25 * static_cast<std::int32_t>(c.Centres.size()) + timing -
                                              (c.Version == 7 ? 2 * 5 : 0));  // two patterns cover timing cells
    for (const auto& [cx, cy] : c.Centres) {
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          // Cells one step from the centre form the light ring; the centre and the outer ring are
          // dark.
          const bool ring = std::max(std::abs(dx), std::abs(dy)) == 1;
          EXPECT_EQ(m.GetCell(cx + dx, cy + dy), ring ? 0 : 1) << cx + dx << "," << cy + dy;
        }
      }
    }
  }
}

TEST(MatrixUtilTest, BothFormatCopiesAndTheVersionBlocksAreWhereReadersLook) {
  // Version 1 carries no version blocks, 7 is the smallest that does, and 40 is the largest
  // symbol.
  for (std::int32_t version : {1, 7, 40}) {
    const std::int32_t n = 4 * version + 17;
    for (std::uint8_t l = 0; l < 4; ++l) {
      for (std::int32_t mask = 0; mask < 8; ++mask) {
        TByteMatrix m(n, n);
        TMatrixUtil().BuildMatrix(TBitArray(), Level(l), version, mask, m);
        // First copy: along row 8 from the left, then up column 8, skipping
        // the timing row and column; second copy: up column 8 from the
        // bottom, then along row 8 to the right edge.
        std::string first, second;
        // Eight cells from the row and seven from the column make the 15 bits, highest first as in
        // ExpectedFormatWord.
        for (std::int32_t x = 0; x <= 8; ++x) {
          if (x != 6) first += m.GetCell(x, 8) ? '1' : '0';
        }
        for (std::int32_t y = 7; y >= 0; --y) {
          if (y != 6) first += m.GetCell(8, y) ? '1' : '0';
        }
        // Seven cells only: the next one up, (8, n - 8), is the dark module and not part of the
        // word.
        for (std::int32_t y = n - 1; y >= n - 7; --y) second += m.GetCell(8, y) ? '1' : '0';
        for (std::int32_t x = n - 8; x < n; ++x) second += m.GetCell(x, 8) ? '1' : '0';
        const std::string expected = ExpectedFormatWord(Level(l).FormatBits(), mask);
        ASSERT_EQ(first, expected) << "version " << version << " level " << int(l) << " mask " << mask;
        ASSERT_EQ(second, expected) << "version " << version << " level " << int(l) << " mask " << mask;
      }
    }
  }
  // Version 7: bit k = 3a + b of 000111110010010100 at (a, N-11+b) and (N-11+b, a).
  TByteMatrix m(45, 45);
  TMatrixUtil().BuildMatrix(TBitArray(), Level(0), 7, 0, m);
  const std::string word = "000111110010010100";
  for (std::int32_t a = 0; a < 6; ++a) {
    for (std::int32_t b = 0; b < 3; ++b) {
      // The text starts with bit 17, so bit k is at index 17 - k. For a = 0, b = 2 that is index
      // 15, a '1', expected at (0, 36) and (36, 0).
      const std::int32_t bit = word[static_cast<std::size_t>(17 - (3 * a + b))] - '0';
      EXPECT_EQ(m.GetCell(a, 34 + b), bit) << a << "," << b;
      EXPECT_EQ(m.GetCell(34 + b, a), bit) << a << "," << b;
    }
  }
}

TEST(MatrixUtilTest, DataBitsFollowTheZigzagWalk) {
  // Where bit k lands: the only cell that differs from an all-zero build.
  auto cellOfBit = [](std::int32_t k) {
    TBitArray zero, one;
    // 26 * 8 = 208 bits fill version 1 exactly, so each bit has a cell and none is left over.
    for (std::int32_t i = 0; i < 26 * 8; ++i) {
      zero.AppendBit(false);
      one.AppendBit(i == k);
    }
    TByteMatrix a(21, 21), b(21, 21);
    // Both builds use the same level and mask, so these cancel out in the comparison and only the
    // one set bit can differ.
    TMatrixUtil().BuildMatrix(zero, Level(1), 1, 3, a);
    TMatrixUtil().BuildMatrix(one, Level(1), 1, 3, b);
    std::vector<std::pair<int, int>> diff;
    for (int y = 0; y < 21; ++y) {
      for (int x = 0; x < 21; ++x) {
        if (a.GetCell(x, y) != b.GetCell(x, y)) diff.push_back({x, y});
      }
    }
    return diff;
  };
  // In the first pair rows 20 to 9 are free, 12 rows of two cells, which take bits 0 to 23; bit 24
  // therefore starts the next pair at row 9.
  const struct {
    std::int32_t Bit;
    int X, Y;
  } cases[] = {
      {0, 20, 20},  {1, 19, 20}, {2, 20, 19},  {23, 19, 9},  // up the first column pair to row 9
      {24, 18, 9},  {25, 17, 9}, {26, 18, 10},               // then down the next
      {207, 0, 12},                                          // the last free cell (column 0, row 12)
  };
  for (const auto& c : cases) {
    const auto diff = cellOfBit(c.Bit);
    // Must hold before diff[0] is read; it also shows that a data bit reaches no more than one
    // cell.
    ASSERT_EQ(diff.size(), 1u) << "bit " << c.Bit;
    EXPECT_EQ(diff[0], std::make_pair(c.X, c.Y)) << "bit " << c.Bit;
  }
}

TEST(MatrixUtilTest, SurplusBitsAreReportedAndMissingBitsAreZero) {
  TBitArray exact, surplus;
  for (int i = 0; i < 26 * 8; ++i) exact.AppendBit(false);
  surplus.AppendBitArray(exact);
  // Bit 209 has no cell left, which the build reports through Failed().
  surplus.AppendBit(true);
  TByteMatrix m(21, 21), empty(21, 21);
  TMatrixUtil ok, over;
  ok.BuildMatrix(exact, Level(0), 1, 5, m);
  over.BuildMatrix(surplus, Level(0), 1, 5, m);
  EXPECT_FALSE(ok.Failed());
  EXPECT_TRUE(over.Failed());

  // With no bits at all the data cells show the mask pattern alone.
  TMatrixUtil util;
  util.BuildMatrix(TBitArray(), Level(0), 1, 1, empty);
  EXPECT_FALSE(util.Failed());
  // Mask 1 inverts even rows, so a zero bit shows dark there. In column 20 the rows above 9 belong
  // to the finder, separator and format cells.
  for (int y = 9; y < 21; ++y) EXPECT_EQ(empty.GetCell(20, y), y % 2 == 0 ? 1 : 0) << y;
}

TEST(MatrixUtilTest, MaskConditions) {
  // The 6 x 6 top-left corner of each mask, row 0 first, '#' where the bit
  // is inverted.
  // clang-format off
  const struct {
    // A bit is inverted where the expression equals 0. At (1, 1), xy mod 2 + xy mod 3 is 2: mask 5
    // leaves the cell alone, while mask 6 takes it mod 2, gets 0 and inverts.
    const char* Condition;
    std::vector<std::string> Rows;
  } masks[8] = {
      {"(x + y) mod 2",
       {"#.#.#.",
        ".#.#.#",
        "#.#.#.",
        ".#.#.#",
        "#.#.#.",
        ".#.#.#"}},
      {"y mod 2",
       {"######",
        "......",
        "######",
        "......",
        "######",
        "......"}},
      {"x mod 3",
       {"#..#..",
        "#..#..",
        "#..#..",
        "#..#..",
        "#..#..",
        "#..#.."}},
      {"(x + y) mod 3",
       {"#..#..",
        "..#..#",
        ".#..#.",
        "#..#..",
        "..#..#",
        ".#..#."}},
      {"(y div 2 + x div 3) mod 2",
       {"###...",
        "###...",
        "...###",
        "...###",
        "###...",
        "###..."}},
      {"xy mod 2 + xy mod 3",
       {"######",
        "#.....",
        "#..#..",
        "#.#.#.",
        "#..#..",
        "#....."}},
      {"(xy mod 2 + xy mod 3) mod 2",
       {"######",
        "###...",
        "##.##.",
        "#.#.#.",
        "#.##.#",
        "#...##"}},
      {"(xy mod 3 + (x + y) mod 2) mod 2",
       {"#.#.#.",
        "...###",
        "#...##",
        ".#.#.#",
        "###...",
        ".###.."}},
  };
  // clang-format on
  for (std::int32_t mask = 0; mask < 8; ++mask) {
    // Six cells each way cover at least one full period of every condition, so the corner settles
    // the whole pattern.
    std::vector<std::string> rows;
    for (int y = 0; y < 6; ++y) {
      rows.emplace_back();
      for (int x = 0; x < 6; ++x) rows.back() += TMatrixUtil::MaskCondition(mask, x, y) ? '#' : '.';
    }
    EXPECT_EQ(rows, masks[mask].Rows) << "mask " << mask << ": " << masks[mask].Condition;
  }
}

TEST(MatrixUtilTest, BCHRemainder) {
  // The count is the position of the highest set bit, with 0 for an empty word: 0x537 needs 11
  // bits, so its degree is 10.
  EXPECT_EQ(TMatrixUtil::SignificantBitCount(0), 0);
  EXPECT_EQ(TMatrixUtil::SignificantBitCount(1), 1);
  EXPECT_EQ(TMatrixUtil::SignificantBitCount(0x537), 11);
  EXPECT_EQ(TMatrixUtil::SignificantBitCount(0x80000000u), 32);
  // The value is first shifted left by the polynomial's degree, 12 for 0x1F25, and the remainder
  // fills the freed bits: 7 << 12 | 0xC94 = 0x7C94.
  EXPECT_EQ(TMatrixUtil::BCHRemainder(7, 0x1F25), 0xC94);  // version 7: 0x07C94
  EXPECT_EQ(TMatrixUtil::BCHRemainder(0, 0x537), 0);
}

}  // namespace
}  // namespace korvane
