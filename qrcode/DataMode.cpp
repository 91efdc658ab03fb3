/*
 * Answers mode indicator and count field width queries from one constant table indexed by the
 * enumerator's value, so the rows must keep TDataMode's order.
 */
#include "DataMode.h"

#include "Version.h"

#include <array>

namespace korvane {

namespace {

struct ModeRow {
  std::uint8_t Indicator;
  // Three zeros mean the mode has no count field: HeaderBits then adds only the 4 indicator bits.
  std::array<std::uint8_t, 3> CountBits;  // versions 1-9, 10-26, 27-40
};

// clang-format off
constexpr std::array<ModeRow, 10> kModes = {{
  {0b0000, { 0,  0,  0}},  // dmTerminator
  {0b0001, {10, 12, 14}},  // dmNumeric
  {0b0010, { 9, 11, 13}},  // dmAlphanumeric
  {0b0011, { 0,  0,  0}},  // dmStructuredAppend
  {0b0100, { 8, 16, 16}},  // dmByte
  {0b0111, { 0,  0,  0}},  // dmECI
  {0b1000, { 8, 10, 12}},  // dmKanji
  {0b0101, { 0,  0,  0}},  // dmFNC1FirstPosition
  {0b1001, { 0,  0,  0}},  // dmFNC1SecondPosition
  {0b1101, { 8, 10, 12}},  // dmHanzi
}};
// clang-format on

}  // namespace

std::uint32_t ModeIndicator(TDataMode Mode) { return kModes[Ord(Mode)].Indicator; }

// The column changes after versions 9 and 26: dmNumeric gives 10 at version 9 but 12 at version
// 10.
std::int32_t CharacterCountBits(TDataMode Mode, std::int32_t VersionNumber) {
  const std::size_t column = VersionNumber <= 9 ? 0 : VersionNumber <= 26 ? 1 : 2;
  return kModes[Ord(Mode)].CountBits[column];
}

std::int32_t CharacterCountBits(TDataMode Mode, const TVersion& Version) {
  return CharacterCountBits(Mode, Version.Number());
}

}  // namespace korvane
