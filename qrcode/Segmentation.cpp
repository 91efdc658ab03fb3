// Encoding index 8: the text cut into the segments of the shortest stream.

#include "Encoder.h"

#include "Exceptions.h"
#include "KanjiTable.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <limits>

namespace korvane {

std::int32_t KanjiValue(char16_t Ch) {
  const auto it = std::lower_bound(kKanjiTable.begin(), kKanjiTable.end(), Ch,
                                   [](const TKanjiEntry& Entry, char16_t C) { return Entry.Character < C; });
  return it != kKanjiTable.end() && it->Character == Ch ? it->Value : -1;
}

namespace {

// The modes a character may go in, as indices of the cost tables below.
constexpr std::array<TDataMode, 4> kModes = {TDataMode::dmNumeric, TDataMode::dmAlphanumeric, TDataMode::dmByte,
                                             TDataMode::dmKanji};
constexpr std::size_t kNumeric = 0;
constexpr std::size_t kAlphanumeric = 1;
constexpr std::size_t kByte = 2;
constexpr std::size_t kKanji = 3;

// Costs are counted in sixths of a bit, so that a digit (10/3 bits: three
// in 10) and an alphanumeric character (11/2 bits: two in 11) cost whole
// numbers. A segment's data bits are its characters' costs summed and
// rounded up to a whole bit: 4, 7 and 10 bits for one, two and three
// digits; 6 and 11 for one and two alphanumeric characters.
constexpr std::int64_t kSixths = 6;
constexpr std::int64_t kImpossible = std::numeric_limits<std::int64_t>::max() / 4;
constexpr std::int64_t kECIDesignatorSixths = 12 * kSixths;

std::int64_t RoundUp(std::int64_t Sixths) { return (Sixths + kSixths - 1) / kSixths * kSixths; }

// One character of the text: where it lies, and what each mode costs for it.
struct TCharacter {
  std::size_t Start = 0;   // first code unit
  std::size_t Length = 1;  // 1, or 2 for a surrogate pair
  bool Ascii = false;      // U+0000 to U+007F: the same byte in every character set
  std::array<std::int64_t, 4> Cost{kImpossible, kImpossible, kImpossible, kImpossible};
};

std::vector<TCharacter> Characters(const std::u16string& Text, bool Latin1) {
  std::vector<TCharacter> characters;
  characters.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    TCharacter c;
    c.Start = i;
    const char16_t unit = Text[i];
    std::int64_t bytes = 0;
    if (IsSurrogatePairAt(Text, i)) {
      c.Length = 2;
      bytes = 4;
      ++i;
    } else if (Latin1 || unit < 0x80) {
      bytes = 1;
    } else {
      // UTF-8: two bytes up to U+07FF, three above (U+FFFD for a lone surrogate).
      bytes = unit < 0x800 ? 2 : 3;
    }
    c.Ascii = c.Length == 1 && unit < 0x80;
    c.Cost[kByte] = 8 * kSixths * bytes;
    if (c.Length == 1) {
      if (unit >= u'0' && unit <= u'9') c.Cost[kNumeric] = 10 * kSixths / 3;
      if (TEncoder::AlphanumericCode(unit) >= 0) c.Cost[kAlphanumeric] = 11 * kSixths / 2;
      if (KanjiValue(unit) >= 0) c.Cost[kKanji] = 13 * kSixths;
    }
    characters.push_back(c);
  }
  return characters;
}

// The cheapest way to write the characters at the count-field widths of
// VersionNumber: the stream's cost in sixths of a bit (kImpossible when
// some character fits no mode allowed), and in Modes the mode of each
// character. A run of characters in one mode is one segment. After an ECI
// designator (Designated) byte segments may hold any character and Kanji
// segments none; without one, byte segments hold ASCII only.
//
// Cost[m] is the least cost of the characters so far with the last one in
// mode m, its segment still open (not rounded up). A character continues
// the segment of its mode or opens a new one after any other, which closes
// (rounds up) the one before. Keeping only the least cost for each mode is
// exact: what follows adds the same to every way of reaching it, and
// rounding up keeps order.
//
// In a Micro version (Micro) the headers are that version's, a mode it
// lacks is never chosen, and byte segments hold any character undesignated.
std::int64_t Cheapest(const std::vector<TCharacter>& Characters, std::int32_t VersionNumber, bool Designated,
                      bool Micro, std::vector<std::uint8_t>& Modes) {
  Modes.assign(Characters.size(), 0);
  if (Characters.empty()) return 0;
  std::array<std::int64_t, 4> header{};
  for (std::size_t m = 0; m < kModes.size(); ++m) {
    const std::int32_t bits = TEncoder::HeaderBits(kModes[m], VersionNumber, Micro);
    header[m] = bits < 0 ? kImpossible : bits * kSixths;
  }
  std::vector<std::array<std::uint8_t, 4>> from(Characters.size());
  std::array<std::int64_t, 4> cost{};
  for (std::size_t i = 0; i < Characters.size(); ++i) {
    std::array<std::int64_t, 4> next;
    next.fill(kImpossible);
    for (std::size_t m = 0; m < kModes.size(); ++m) {
      if (Characters[i].Cost[m] >= kImpossible) continue;
      if (header[m] >= kImpossible) continue;
      if (!Micro && m == (Designated ? kKanji : kByte) && (Designated || !Characters[i].Ascii)) continue;
      std::int64_t best = i == 0 ? header[m] : kImpossible;
      std::size_t bestFrom = m;
      if (i > 0) {
        // The same mode first: on a tie the segment goes on.
        for (std::size_t k = 0; k < kModes.size(); ++k) {
          const std::size_t p = (m + k) % kModes.size();
          if (cost[p] >= kImpossible) continue;
          const std::int64_t c = p == m ? cost[p] : RoundUp(cost[p]) + header[m];
          if (c < best) {
            best = c;
            bestFrom = p;
          }
        }
      }
      if (best >= kImpossible) continue;
      next[m] = best + Characters[i].Cost[m];
      from[i][m] = static_cast<std::uint8_t>(bestFrom);
    }
    cost = next;
  }
  std::int64_t total = kImpossible;
  std::size_t last = 0;
  for (std::size_t m = 0; m < kModes.size(); ++m) {
    if (cost[m] < kImpossible && RoundUp(cost[m]) < total) {
      total = RoundUp(cost[m]);
      last = m;
    }
  }
  if (total >= kImpossible) return kImpossible;
  Modes.back() = static_cast<std::uint8_t>(last);
  for (std::size_t i = Characters.size() - 1; i > 0; --i) Modes[i - 1] = from[i][Modes[i]];
  return total;
}

}  // namespace

void TEncoder::AppendSmallestSegments(const std::u16string& Text, std::int32_t VersionNumber,
                                      std::vector<TSegmentBits>& Segments, bool Micro) {
  // No character takes fewer than 10/3 bits: a longer text fits no symbol,
  // and is turned away before it is looked at.
  if (Text.size() > 3 * static_cast<std::size_t>(kMaxDataBits) / 10) throw EQRMatrixTooLarge();
  const bool latin1 = std::all_of(Text.begin(), Text.end(), [](char16_t c) { return c <= 0xFF; });
  const std::vector<TCharacter> characters = Characters(Text, latin1);
  // A character beyond ASCII in a byte segment needs a designator that
  // names the character set, 12 bits. Kanji segments go only into a stream
  // with none: readers (zbar, for one) fail on the two together.
  std::vector<std::uint8_t> modes;
  const std::int64_t plain = Cheapest(characters, VersionNumber, false, Micro, modes);
  // A Micro version whose modes cannot write some character holds no cut.
  if (Micro && plain >= kImpossible) throw EQRMatrixTooLarge();
  std::vector<std::uint8_t> designatedModes;
  const std::int64_t designated =
      Micro ? kImpossible : Cheapest(characters, VersionNumber, true, false, designatedModes);
  const bool designator = designated < kImpossible && designated + kECIDesignatorSixths < plain;
  if (designator) {
    modes = std::move(designatedModes);
    // ISO-8859-1 is the standard's default, but readers guess the
    // character set of bytes without a designator (zbar reads "\u00C0" as
    // a Shift JIS katakana): it is named too.
    const std::int32_t assignment = latin1 ? kECILatin1 : kECIUtf8;
    TSegmentBits eci{{TDataMode::dmECI, assignment}, {}};
    eci.Data.AppendBits(static_cast<std::uint32_t>(assignment), 8);
    Segments.push_back(std::move(eci));
  }
  for (std::size_t first = 0; first < characters.size();) {
    std::size_t end = first + 1;
    while (end < characters.size() && modes[end] == modes[first]) ++end;
    const std::size_t from = characters[first].Start;
    const std::u16string run = Text.substr(from, characters[end - 1].Start + characters[end - 1].Length - from);
    TSegmentBits segment{{kModes[modes[first]], static_cast<std::int32_t>(end - first)}, {}};
    switch (modes[first]) {
      case kNumeric: AppendNumeric(run, segment.Data); break;
      case kAlphanumeric: AppendAlphanumeric(run, segment.Data); break;
      case kKanji: AppendKanji(run, segment.Data); break;
      default: {
        TByteArray bytes;
        if (latin1) {
          for (char16_t c : run) bytes.push_back(static_cast<std::uint8_t>(c));
        } else {
          AppendUtf8(run, bytes);
        }
        segment.Segment.Count = static_cast<std::int32_t>(bytes.size());
        AppendBytes(bytes, segment.Data);
        break;
      }
    }
    Segments.push_back(std::move(segment));
    first = end;
  }
}

}  // namespace korvane
