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

}  // namespace korvane
