#pragma once

// Symbol tables: error-correction levels, block layouts and versions
// (ISO/IEC 18004, Table 9).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvane {

// An error-correction level. The rest of the system names a level by its
// index; the format information carries its 2-bit indicator:
//
//   index  level  FormatBits
//     0      L     01
//     1      M     00
//     2      Q     11
//     3      H     10
class TErrorCorrectionLevel final {
public:
  TErrorCorrectionLevel() = default;  // both fields 0 until AssignIndex or CopyFrom

  // Index must be 0..3 (unchecked; other values give FormatBits 0).
  void AssignIndex(std::uint8_t Index);
  // A level made and given Index, as AssignIndex does.
  static TErrorCorrectionLevel FromIndex(std::uint8_t Index) {
    TErrorCorrectionLevel level;
    level.AssignIndex(Index);
    return level;
  }
  void CopyFrom(const TErrorCorrectionLevel& Other);

  std::int32_t FormatBits() const { return FFormatBits; }
  std::uint8_t LevelIndex() const { return FIndex; }

private:
  std::int32_t FFormatBits = 0;
  std::uint8_t FIndex = 0;
};

struct TECBGroup {
  std::int32_t Count;         // blocks in the group
  std::int32_t DataPerBlock;  // data codewords in each of them
};
using TECBArray = std::vector<TECBGroup>;

// The block layout of one version at one level: every block has the same
// number of EC codewords; with two groups the first holds the shorter blocks.
class TECBlocks final {
public:
  TECBlocks(std::int32_t ecPerBlock, TECBGroup group);
  TECBlocks(std::int32_t ecPerBlock, TECBGroup group1, TECBGroup group2);

  // The most EC codewords a block of any version and level has.
  static constexpr std::int32_t MaxECCodewordsPerBlock = 30;

  std::int32_t ECCodewordsPerBlock() const { return FECPerBlock; }
  const TECBArray& Groups() const { return FGroups; }
  std::int32_t BlockCount() const;
  std::int32_t ECCodewordsTotal() const { return BlockCount() * FECPerBlock; }

private:
  std::int32_t FECPerBlock;
  TECBArray FGroups;
};

// One version (1..40) with its four block layouts, indexed by level index.
class TVersion final {
public:
  // The version numbers of QR Code.
  static constexpr std::int32_t MinNumber = 1;
  static constexpr std::int32_t MaxNumber = 40;
  // Side of a symbol of version Number, in modules: 21 for version 1, 177
  // for version 40.
  static constexpr std::int32_t ModulesPerSideOf(std::int32_t Number) { return 4 * Number + 17; }

  TVersion(std::int32_t number, TECBlocks layout0, TECBlocks layout1, TECBlocks layout2, TECBlocks layout3);

  std::int32_t Number() const { return FNumber; }
  std::int32_t ModulesPerSide() const { return ModulesPerSideOf(FNumber); }
  // The layout for the level's index; it belongs to this version.
  const TECBlocks& ECBlocksFor(const TErrorCorrectionLevel& level) const;
  std::int32_t TotalCodewords() const { return FTotalCodewords; }

  // A new version record for MinNumber..MaxNumber, or null for any other
  // number.
  static std::unique_ptr<TVersion> VersionByNumber(std::int32_t number);
  // The lowest version whose data codewords at the level hold bitCount bits
  // (rounded up to whole bytes), or null when even version 40 is too small.
  // The number of the version SmallestVersionFor makes, without making it;
  // 0 when none holds the bits.
  static std::int32_t SmallestNumberFor(std::int32_t bitCount, const TErrorCorrectionLevel& level);
  static std::unique_ptr<TVersion> SmallestVersionFor(std::int32_t bitCount, const TErrorCorrectionLevel& level);

private:
  std::int32_t FNumber;
  std::array<TECBlocks, 4> FLayouts;
  std::int32_t FTotalCodewords;
};

}  // namespace korvane
