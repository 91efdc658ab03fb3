#pragma once

// The characters that Kanji mode carries, with their 13-bit values: the
// Shift JIS codes 0x8140 to 0x9FFC and 0xE040 to 0xEBBF that the Shift JIS
// and CP932 converters of the C library both read as one character. The
// table is made at build time by MakeKanjiTable.

#include <cstdint>
#include <span>

namespace korvane {

struct TKanjiEntry {
  char16_t Character;
  std::uint16_t Value;  // (lead byte offset) * 0xC0 + trail byte offset
};

// Ascending by Character, each character once.
extern const std::span<const TKanjiEntry> kKanjiTable;

// The 13-bit Kanji-mode value of Ch, or -1 when Kanji mode cannot carry it.
std::int32_t KanjiValue(char16_t Ch);
// The character of a 13-bit Kanji-mode value, or 0 when the table has none.
char16_t KanjiCharacter(std::uint16_t Value);
// The Shift JIS code of a 13-bit Kanji-mode value.
constexpr std::uint16_t KanjiShiftJis(std::uint16_t Value) {
  const std::uint32_t code = static_cast<std::uint32_t>(Value / 0xC0) << 8 | Value % 0xC0;
  return static_cast<std::uint16_t>(code + (code < 0x1F00 ? 0x8140 : 0xC140));
}
// The 13-bit Kanji-mode value of a Shift JIS code that Kanji mode holds.
constexpr std::uint16_t KanjiValueOfShiftJis(std::uint16_t Code) {
  const std::uint32_t offset = Code - (Code < 0xE040 ? 0x8140u : 0xC140u);
  return static_cast<std::uint16_t>((offset >> 8) * 0xC0 + (offset & 0xFF));
}

}  // namespace korvane
