/*
 * Checks the tables of QR Code versions against figures written out here and against the
 * arithmetic that ties them together. For each version and level, the blocks of data and error
 * correction codewords must add up to the version's capacity. Selected data capacities and one
 * full block layout are then compared with fixed numbers. The remaining tests cover lookup by
 * number, the choice of the smallest version for a bit count, and the two numberings of the error
 * correction levels.
 */
#include "qrcode/Version.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// A pointer to the static factory, so that Level(2) reads as a call. The index runs L, M, Q, H
// from 0 to 3.
constexpr auto Level = &TErrorCorrectionLevel::FromIndex;

// Codeword capacity of each version, ISO/IEC 18004 Table 1.
constexpr std::int32_t kTotalCodewords[40] = {26,   44,   70,   100,  134,  172,  196,  242,  292,  346,
                                              404,  466,  532,  581,  655,  733,  815,  901,  991,  1085,
                                              1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921, 2051, 2185,
                                              2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};

TEST(VersionTest, EveryLayoutAddsUpToTheVersionsCapacity) {
  for (std::int32_t n = 1; n <= 40; ++n) {
    const auto v = TVersion::VersionByNumber(n);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Number(), n);
    EXPECT_EQ(v->ModulesPerSide(), 4 * n + 17);
    EXPECT_EQ(v->TotalCodewords(), kTotalCodewords[n - 1]) << "version " << n;
    for (std::uint8_t l = 0; l < 4; ++l) {
      SCOPED_TRACE("version " + std::to_string(n) + " level " + std::to_string(l));
      const TECBlocks& b = v->ECBlocksFor(Level(l));
      const auto& g = b.Groups();
      ASSERT_TRUE(g.size() == 1 || g.size() == 2);
      std::int32_t sum = 0;
      for (const auto& group : g) sum += group.Count * (group.DataPerBlock + b.ECCodewordsPerBlock());
      EXPECT_EQ(sum, v->TotalCodewords());
      const std::int32_t t = v->TotalCodewords();
      const std::int32_t blocks = b.BlockCount();
      // Blocks differ by at most one data codeword, and the remainder of the division says how
      // many are longer. At version 40-H, 3706 codewords in 81 blocks give 45 each with 61 left
      // over. Less 30 for error correction, that is 20 blocks of 15 and 61 of 16.
      if (g.size() == 1) {
        EXPECT_EQ(t % blocks, 0);
        EXPECT_EQ(g[0].DataPerBlock, t / blocks - b.ECCodewordsPerBlock());
      } else {
        EXPECT_EQ(g[1].Count, t % blocks);
        EXPECT_EQ(g[0].DataPerBlock, t / blocks - b.ECCodewordsPerBlock());
        EXPECT_EQ(g[1].DataPerBlock, g[0].DataPerBlock + 1);
      }
      EXPECT_EQ(b.ECCodewordsTotal(), blocks * b.ECCodewordsPerBlock());
    }
  }
}

TEST(VersionTest, DataCapacitiesMatchTheStandard) {
  // Data codewords at L, M, Q, H (ISO/IEC 18004 Table 7), a few versions.
  const struct {
    std::int32_t Version;
    std::int32_t Data[4];
  } cases[] = {
      {1, {19, 16, 13, 9}},       {2, {34, 28, 22, 16}},        {7, {156, 124, 88, 66}},
      {10, {274, 216, 154, 122}}, {27, {1468, 1128, 808, 628}}, {40, {2956, 2334, 1666, 1276}},
  };
  for (const auto& c : cases) {
    const auto v = TVersion::VersionByNumber(c.Version);
    for (std::uint8_t l = 0; l < 4; ++l) {
      // Data is what error correction leaves: 26 codewords at version 1-L less 7 is 19.
      EXPECT_EQ(v->TotalCodewords() - v->ECBlocksFor(Level(l)).ECCodewordsTotal(), c.Data[l])
          << "version " << c.Version << " level " << int(l);
    }
  }
  const auto v40 = TVersion::VersionByNumber(40);
  const TECBlocks& h = v40->ECBlocksFor(Level(3));
  EXPECT_EQ(h.ECCodewordsPerBlock(), 30);
  EXPECT_EQ(h.BlockCount(), 81);
  EXPECT_EQ(h.ECCodewordsTotal(), 2430);
  ASSERT_EQ(h.Groups().size(), 2u);
  EXPECT_EQ(h.Groups()[0].Count, 20);
  EXPECT_EQ(h.Groups()[0].DataPerBlock, 15);
  EXPECT_EQ(h.Groups()[1].Count, 61);
  EXPECT_EQ(h.Groups()[1].DataPerBlock, 16);
}

TEST(VersionTest, NumbersOutsideOneToFortyGiveNoVersion) {
  for (std::int32_t n : {0, 41, -1, INT32_MIN, INT32_MAX}) EXPECT_EQ(TVersion::VersionByNumber(n), nullptr) << n;
  const auto a = TVersion::VersionByNumber(5);
  auto b = TVersion::VersionByNumber(5);
  // Each lookup gives an object of its own, so releasing one must leave the other usable.
  EXPECT_NE(a.get(), b.get());
  b.reset();
  EXPECT_EQ(a->TotalCodewords(), 134);
}

TEST(VersionTest, SmallestVersionForRoundsUpToWholeBytes) {
  const struct {
    std::int32_t Bits, Version;  // 0: none fits
  } cases[] = {{0, 1}, {152, 1}, {153, 2}, {23648, 40}, {23649, 0}};
  for (const auto& c : cases) {
    const auto v = TVersion::SmallestVersionFor(c.Bits, Level(0));
    EXPECT_EQ(v ? v->Number() : 0, c.Version) << c.Bits << " bits";
  }
}

TEST(VersionTest, LevelsCarryTheirFormatIndicators) {
  // The indicators written into the symbol do not follow the index order: L is 1, M is 0, Q is 3
  // and H is 2. Swapping one for the other would make readers assume the wrong level.
  const std::int32_t expected[4] = {1, 0, 3, 2};
  for (std::uint8_t i = 0; i < 4; ++i) {
    const TErrorCorrectionLevel l = Level(i);
    EXPECT_EQ(l.FormatBits(), expected[i]);
    EXPECT_EQ(l.LevelIndex(), i);
    // The copy starts as a default object, and both numbers have to arrive together.
    TErrorCorrectionLevel copy;
    copy.CopyFrom(l);
    EXPECT_EQ(copy.FormatBits(), expected[i]);
    EXPECT_EQ(copy.LevelIndex(), i);
  }
}

}  // namespace
}  // namespace korvane
