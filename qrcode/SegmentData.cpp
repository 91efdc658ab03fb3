// What a symbol's segments carry, read back from their bits as a reader
// reads them.

#include "Encoder.h"

#include "KanjiTable.h"

#include <algorithm>
#include <vector>

namespace korvane {

// The reverse of KanjiValue. The shared table is ordered by character, so a copy ordered by value
// is needed for the binary search; a value without an entry gives 0.
char16_t KanjiCharacter(std::uint16_t Value) {
  // The table by value, made once.
  static const std::vector<TKanjiEntry> byValue = [] {
    std::vector<TKanjiEntry> entries(kKanjiTable.begin(), kKanjiTable.end());
    std::sort(entries.begin(), entries.end(),
              [](const TKanjiEntry& A, const TKanjiEntry& B) { return A.Value < B.Value; });
    return entries;
  }();
  const auto it = std::lower_bound(byValue.begin(), byValue.end(), Value,
                                   [](const TKanjiEntry& Entry, std::uint16_t V) { return Entry.Value < V; });
  // The search stops at the first entry not below Value, which may be a larger one.
  return it != byValue.end() && it->Value == Value ? it->Character : char16_t{0};
}

TByteArray TEncoder::SegmentBytes(const TSegmentBits& Segment) {
  const TBitArray& bits = Segment.Data;
  std::int32_t at = 0;
  // Takes the next Width bits, highest first, and stops early at the end of the data.
  const auto read = [&](std::int32_t Width) {
    std::uint32_t value = 0;
    for (std::int32_t i = 0; i < Width && at < bits.BitCount(); ++i) value = value << 1 | bits.GetBit(at++);
    return value;
  };
  // A character's position is its value, so the order must not change.
  static constexpr char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  TByteArray bytes;
  switch (Segment.Segment.Mode) {
    case TDataMode::dmNumeric:
      for (std::int32_t left = Segment.Segment.Count; left > 0; left -= 3) {
        const std::int32_t digits = std::min(left, 3);
        // Five digits 12345 are read as 123 from 10 bits, then 45 from 7.
        const std::uint32_t value = read(digits == 3 ? 10 : digits == 2 ? 7 : 4);
        // Starting from the highest unit keeps leading zeros: 7 in a group of three gives 007.
        for (std::uint32_t unit = digits == 3 ? 100 : digits == 2 ? 10 : 1; unit > 0; unit /= 10) {
          bytes.push_back(static_cast<std::uint8_t>('0' + value / unit % 10));
        }
      }
      break;
    case TDataMode::dmAlphanumeric:
      for (std::int32_t left = Segment.Segment.Count; left > 0; left -= 2) {
        if (left >= 2) {
          // A pair is first * 45 + second: 461 gives 10 and 11, "AB". The remainder by 45 keeps
          // the index within the table, as 11 bits reach 2047.
          const std::uint32_t pair = read(11);
          bytes.push_back(static_cast<std::uint8_t>(kAlphanumeric[(pair / 45) % 45]));
          bytes.push_back(static_cast<std::uint8_t>(kAlphanumeric[pair % 45]));
        } else {
          bytes.push_back(static_cast<std::uint8_t>(kAlphanumeric[read(6) % 45]));
        }
      }
      break;
    case TDataMode::dmByte:
      while (at + 8 <= bits.BitCount()) bytes.push_back(static_cast<std::uint8_t>(read(8)));
      break;
    case TDataMode::dmKanji:
      // The bits left, not Count, end this loop; fewer than 13 are ignored.
      while (at + 13 <= bits.BitCount()) {
        const std::uint16_t code = KanjiShiftJis(static_cast<std::uint16_t>(read(13)));
        bytes.push_back(static_cast<std::uint8_t>(code >> 8));
        bytes.push_back(static_cast<std::uint8_t>(code));
      }
      break;
    default: break;
  }
  return bytes;
}

std::vector<TSegmentData> TEncoder::SegmentDataOf(const std::vector<TSegmentBits>& Segments) {
  std::vector<TSegmentData> data;
  // A designator holds for all data segments after it until the next one; those before the first
  // get -1.
  std::int32_t eci = -1;
  for (const TSegmentBits& s : Segments) {
    if (s.Segment.Mode == TDataMode::dmECI) {
      // In an ECI segment Count holds the assignment number, not a length.
      eci = s.Segment.Count;
    } else if (s.Segment.Mode != TDataMode::dmStructuredAppend) {
      data.push_back({s.Segment.Mode, eci, SegmentBytes(s)});
    }
  }
  return data;
}

}  // namespace korvane
