/*
 * Holds the error correction block layouts of the QR Code versions and answers questions from
 * them: how a version's codewords are split at a level, and which version is the smallest to hold
 * a number of bits. A table row is a version number less one, and a column is a level index, 0 to
 * 3 for L, M, Q and H. VersionByNumber turns a row into a TVersion object, while SmallestNumberFor
 * works on the bare table and so builds no objects during its search. Both take a version's total
 * codewords from the level L column, and the two sums must stay alike.
 */
#include "Version.h"

#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// Indexed by level index; the value is the two-bit level code of the format information. The codes
// do not rise with the level, so an index and its format bits must not be used for one another.
constexpr std::array<std::int32_t, 4> kFormatBitsByIndex = {1, 0, 3, 2};  // L, M, Q, H

// One block layout as in ISO/IEC 18004, Table 9: EC codewords per block, then
// the groups as (block count, data codewords per block), shorter blocks
// first. A second count of 0 means a single group.
struct LayoutRow {
  // Version 5 at Q, {18, 2, 15, 2, 16}, is two blocks of 15 data codewords and two of 16, each
  // with 18 for error correction: 62 + 72 = 134. The other three levels of version 5 also come to
  // 134. The capacity sum in SmallestNumberFor relies on the levels of a row sharing one total, so
  // an edit to the table has to keep it.
  std::int16_t Ec, Count1, Data1, Count2, Data2;
};

// clang-format off
constexpr std::array<std::array<LayoutRow, 4>, TVersion::MaxNumber> kLayouts = {{
  //          L                      M                      Q                      H
  /*  1 */ {{{ 7,  1,  19,  0,   0}, {10,  1,  16,  0,  0}, {13,  1,  13,  0,  0}, {17,  1,  9,  0,  0}}},
  /*  2 */ {{{10,  1,  34,  0,   0}, {16,  1,  28,  0,  0}, {22,  1,  22,  0,  0}, {28,  1, 16,  0,  0}}},
  /*  3 */ {{{15,  1,  55,  0,   0}, {26,  1,  44,  0,  0}, {18,  2,  17,  0,  0}, {22,  2, 13,  0,  0}}},
  /*  4 */ {{{20,  1,  80,  0,   0}, {18,  2,  32,  0,  0}, {26,  2,  24,  0,  0}, {16,  4,  9,  0,  0}}},
  /*  5 */ {{{26,  1, 108,  0,   0}, {24,  2,  43,  0,  0}, {18,  2,  15,  2, 16}, {22,  2, 11,  2, 12}}},
  /*  6 */ {{{18,  2,  68,  0,   0}, {16,  4,  27,  0,  0}, {24,  4,  19,  0,  0}, {28,  4, 15,  0,  0}}},
  /*  7 */ {{{20,  2,  78,  0,   0}, {18,  4,  31,  0,  0}, {18,  2,  14,  4, 15}, {26,  4, 13,  1, 14}}},
  /*  8 */ {{{24,  2,  97,  0,   0}, {22,  2,  38,  2, 39}, {22,  4,  18,  2, 19}, {26,  4, 14,  2, 15}}},
  /*  9 */ {{{30,  2, 116,  0,   0}, {22,  3,  36,  2, 37}, {20,  4,  16,  4, 17}, {24,  4, 12,  4, 13}}},
  /* 10 */ {{{18,  2,  68,  2,  69}, {26,  4,  43,  1, 44}, {24,  6,  19,  2, 20}, {28,  6, 15,  2, 16}}},
  /* 11 */ {{{20,  4,  81,  0,   0}, {30,  1,  50,  4, 51}, {28,  4,  22,  4, 23}, {24,  3, 12,  8, 13}}},
  /* 12 */ {{{24,  2,  92,  2,  93}, {22,  6,  36,  2, 37}, {26,  4,  20,  6, 21}, {28,  7, 14,  4, 15}}},
  /* 13 */ {{{26,  4, 107,  0,   0}, {22,  8,  37,  1, 38}, {24,  8,  20,  4, 21}, {22, 12, 11,  4, 12}}},
  /* 14 */ {{{30,  3, 115,  1, 116}, {24,  4,  40,  5, 41}, {20, 11,  16,  5, 17}, {24, 11, 12,  5, 13}}},
  /* 15 */ {{{22,  5,  87,  1,  88}, {24,  5,  41,  5, 42}, {30,  5,  24,  7, 25}, {24, 11, 12,  7, 13}}},
  /* 16 */ {{{24,  5,  98,  1,  99}, {28,  7,  45,  3, 46}, {24, 15,  19,  2, 20}, {30,  3, 15, 13, 16}}},
  /* 17 */ {{{28,  1, 107,  5, 108}, {28, 10,  46,  1, 47}, {28,  1,  22, 15, 23}, {28,  2, 14, 17, 15}}},
  /* 18 */ {{{30,  5, 120,  1, 121}, {26,  9,  43,  4, 44}, {28, 17,  22,  1, 23}, {28,  2, 14, 19, 15}}},
  /* 19 */ {{{28,  3, 113,  4, 114}, {26,  3,  44, 11, 45}, {26, 17,  21,  4, 22}, {26,  9, 13, 16, 14}}},
  /* 20 */ {{{28,  3, 107,  5, 108}, {26,  3,  41, 13, 42}, {30, 15,  24,  5, 25}, {28, 15, 15, 10, 16}}},
  /* 21 */ {{{28,  4, 116,  4, 117}, {26, 17,  42,  0,  0}, {28, 17,  22,  6, 23}, {30, 19, 16,  6, 17}}},
  /* 22 */ {{{28,  2, 111,  7, 112}, {28, 17,  46,  0,  0}, {30,  7,  24, 16, 25}, {24, 34, 13,  0,  0}}},
  /* 23 */ {{{30,  4, 121,  5, 122}, {28,  4,  47, 14, 48}, {30, 11,  24, 14, 25}, {30, 16, 15, 14, 16}}},
  /* 24 */ {{{30,  6, 117,  4, 118}, {28,  6,  45, 14, 46}, {30, 11,  24, 16, 25}, {30, 30, 16,  2, 17}}},
  /* 25 */ {{{26,  8, 106,  4, 107}, {28,  8,  47, 13, 48}, {30,  7,  24, 22, 25}, {30, 22, 15, 13, 16}}},
  /* 26 */ {{{28, 10, 114,  2, 115}, {28, 19,  46,  4, 47}, {28, 28,  22,  6, 23}, {30, 33, 16,  4, 17}}},
  /* 27 */ {{{30,  8, 122,  4, 123}, {28, 22,  45,  3, 46}, {30,  8,  23, 26, 24}, {30, 12, 15, 28, 16}}},
  /* 28 */ {{{30,  3, 117, 10, 118}, {28,  3,  45, 23, 46}, {30,  4,  24, 31, 25}, {30, 11, 15, 31, 16}}},
  /* 29 */ {{{30,  7, 116,  7, 117}, {28, 21,  45,  7, 46}, {30,  1,  23, 37, 24}, {30, 19, 15, 26, 16}}},
  /* 30 */ {{{30,  5, 115, 10, 116}, {28, 19,  47, 10, 48}, {30, 15,  24, 25, 25}, {30, 23, 15, 25, 16}}},
  /* 31 */ {{{30, 13, 115,  3, 116}, {28,  2,  46, 29, 47}, {30, 42,  24,  1, 25}, {30, 23, 15, 28, 16}}},
  /* 32 */ {{{30, 17, 115,  0,   0}, {28, 10,  46, 23, 47}, {30, 10,  24, 35, 25}, {30, 19, 15, 35, 16}}},
  /* 33 */ {{{30, 17, 115,  1, 116}, {28, 14,  46, 21, 47}, {30, 29,  24, 19, 25}, {30, 11, 15, 46, 16}}},
  /* 34 */ {{{30, 13, 115,  6, 116}, {28, 14,  46, 23, 47}, {30, 44,  24,  7, 25}, {30, 59, 16,  1, 17}}},
  /* 35 */ {{{30, 12, 121,  7, 122}, {28, 12,  47, 26, 48}, {30, 39,  24, 14, 25}, {30, 22, 15, 41, 16}}},
  /* 36 */ {{{30,  6, 121, 14, 122}, {28,  6,  47, 34, 48}, {30, 46,  24, 10, 25}, {30,  2, 15, 64, 16}}},
  /* 37 */ {{{30, 17, 122,  4, 123}, {28, 29,  46, 14, 47}, {30, 49,  24, 10, 25}, {30, 24, 15, 46, 16}}},
  /* 38 */ {{{30,  4, 122, 18, 123}, {28, 13,  46, 32, 47}, {30, 48,  24, 14, 25}, {30, 42, 15, 32, 16}}},
  /* 39 */ {{{30, 20, 117,  4, 118}, {28, 40,  47,  7, 48}, {30, 43,  24, 22, 25}, {30, 10, 15, 67, 16}}},
  /* 40 */ {{{30, 19, 118,  6, 119}, {28, 18,  47, 31, 48}, {30, 34,  24, 34, 25}, {30, 20, 15, 61, 16}}},
}};
// clang-format on

static_assert(
    [] {
      // Worked out while compiling, so a table edit that changes the largest Ec stops the build
      // until the constant agrees. The type argument of std::max is spelled out because most and
      // Ec have different integer types.
      std::int32_t most = 0;
      for (const auto& version : kLayouts) {
        for (const LayoutRow& layout : version) most = std::max<std::int32_t>(most, layout.Ec);
      }
      return most == TECBlocks::MaxECCodewordsPerBlock;
    }(),
    "MaxECCodewordsPerBlock is the table's largest");

// A row with one group gives a TECBlocks with a single entry, so loops over its groups meet no
// empty second one.
TECBlocks MakeLayout(const LayoutRow& r) {
  if (r.Count2 == 0) return TECBlocks(r.Ec, TECBGroup{r.Count1, r.Data1});
  return TECBlocks(r.Ec, TECBGroup{r.Count1, r.Data1}, TECBGroup{r.Count2, r.Data2});
}

}  // namespace

// FIndex keeps the index as given, even past 3, which is why the table lookups below limit it
// themselves. The format bits are 0 for such an index.
void TErrorCorrectionLevel::AssignIndex(std::uint8_t Index) {
  FIndex = Index;
  FFormatBits = Index < kFormatBitsByIndex.size() ? kFormatBitsByIndex[Index] : 0;
}

void TErrorCorrectionLevel::CopyFrom(const TErrorCorrectionLevel& Other) {
  FFormatBits = Other.FFormatBits;
  FIndex = Other.FIndex;
}

TECBlocks::TECBlocks(std::int32_t ecPerBlock, TECBGroup group) : FECPerBlock(ecPerBlock), FGroups{group} {}

TECBlocks::TECBlocks(std::int32_t ecPerBlock, TECBGroup group1, TECBGroup group2)
    : FECPerBlock(ecPerBlock), FGroups{group1, group2} {}

// Adds up blocks, not groups: version 5 at Q has two groups but four blocks.
std::int32_t TECBlocks::BlockCount() const {
  std::int32_t n = 0;
  for (const auto& g : FGroups) n += g.Count;
  return n;
}

TVersion::TVersion(std::int32_t number, TECBlocks layout0, TECBlocks layout1, TECBlocks layout2, TECBlocks layout3)
    : FNumber(number),
      FLayouts{std::move(layout0), std::move(layout1), std::move(layout2), std::move(layout3)},
      FTotalCodewords(0) {
  // Reads the stored FLayouts, since layout0 has been moved from by now. Any level would give the
  // same total, as the levels only divide the codewords differently: version 1 has 19 + 7 = 26 at
  // L and 16 + 10 = 26 at M. The sum adds to the 0 set in the initializer list.
  const TECBlocks& l = FLayouts[0];
  for (const auto& g : l.Groups()) FTotalCodewords += g.Count * (g.DataPerBlock + l.ECCodewordsPerBlock());
}

const TECBlocks& TVersion::ECBlocksFor(const TErrorCorrectionLevel& level) const {
  // A level index outside 0..3 is outside the tables; it reads as H rather
  // than past the end.
  return FLayouts[std::min<std::size_t>(level.LevelIndex(), FLayouts.size() - 1)];
}

// Makes a new object on each call, owned by the caller, and gives null for a number outside
// MinNumber..MaxNumber. The range test has to come before the row lookup, which has no check of
// its own.
std::unique_ptr<TVersion> TVersion::VersionByNumber(std::int32_t number) {
  if (number < MinNumber || number > MaxNumber) return nullptr;
  const auto& rows = kLayouts[static_cast<std::size_t>(number - MinNumber)];
  return std::make_unique<TVersion>(number, MakeLayout(rows[0]), MakeLayout(rows[1]), MakeLayout(rows[2]),
                                    MakeLayout(rows[3]));
}

// Gives the version number, or 0 when even the largest version is too small at this level. The bit
// count has to include everything placed in the data codewords, as nothing is added for headers
// here.
std::int32_t TVersion::SmallestNumberFor(std::int32_t bitCount, const TErrorCorrectionLevel& level) {
  // Rounds up to whole codewords, in 64 bits so that adding 7 cannot overflow. At level L, 152
  // bits need 19 codewords and fit version 1; 153 bits need 20 and go to version 2, which holds
  // 34. A count of 0 gives version 1.
  const std::int64_t needed = (std::int64_t{bitCount} + 7) / 8;
  // The data codewords of each version at the level, read from the table
  // (as ECBlocksFor does, an index past H reads as H).
  const std::size_t row = std::min<std::size_t>(level.LevelIndex(), 3);
  // Goes upwards, so the first version with enough room is the smallest.
  for (std::int32_t n = MinNumber; n <= MaxNumber; ++n) {
    const auto& rows = kLayouts[static_cast<std::size_t>(n - MinNumber)];
    const LayoutRow& l = rows[0];  // the total, as TVersion counts it, from level L's layout
    const std::int32_t total = l.Count1 * (l.Data1 + l.Ec) + l.Count2 * (l.Data2 + l.Ec);
    // What error correction leaves of the total is the data capacity. Version 7 at H: 2 * (78 +
    // 20) = 196 in all, less 26 * (4 + 1) = 130, leaves 66, which matches its blocks, 4 * 13 + 14.
    const std::int32_t capacity = total - rows[row].Ec * (rows[row].Count1 + rows[row].Count2);
    if (capacity >= needed) return n;
  }
  // Versions start at 1, so 0 cannot be mistaken for one.
  return 0;
}

// Builds the one TVersion after the search has settled its number; the caller must expect null
// when no version is large enough.
std::unique_ptr<TVersion> TVersion::SmallestVersionFor(std::int32_t bitCount, const TErrorCorrectionLevel& level) {
  const std::int32_t n = SmallestNumberFor(bitCount, level);
  return n == 0 ? nullptr : VersionByNumber(n);
}

}  // namespace korvane
