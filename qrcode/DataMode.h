#pragma once

// The QR data modes with their mode indicators and character-count widths
// (ISO/IEC 18004, Tables 2 and 3).

#include <cstdint>

namespace korvane {

class TVersion;

enum class TDataMode : std::uint8_t {
  dmTerminator = 0,
  dmNumeric = 1,
  dmAlphanumeric = 2,
  dmStructuredAppend = 3,
  dmByte = 4,
  dmECI = 5,
  dmKanji = 6,
  dmFNC1FirstPosition = 7,
  dmFNC1SecondPosition = 8,
  dmHanzi = 9,
};

constexpr std::uint8_t Ord(TDataMode mode) { return static_cast<std::uint8_t>(mode); }

// One segment of a symbol's data, as its mode indicator and character count
// field describe it: Count is the characters of a numeric, alphanumeric or
// Kanji segment, the bytes of a byte segment, and the assignment number
// (26 for UTF-8) of an ECI designator (Mode dmECI).
struct TSegment {
  TDataMode Mode = TDataMode::dmByte;
  std::int32_t Count = 0;
  bool operator==(const TSegment&) const = default;
};

// The 4-bit mode indicator.
std::uint32_t ModeIndicator(TDataMode Mode);
// Width of the character-count indicator for versions 1-9, 10-26 and 27-40.
std::int32_t CharacterCountBits(TDataMode Mode, const TVersion& Version);
std::int32_t CharacterCountBits(TDataMode Mode, std::int32_t VersionNumber);

}  // namespace korvane
