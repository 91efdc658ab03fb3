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

// The two parts of a stream: before its designator (or without one), and
// after it.
constexpr std::size_t kPlain = 0;
constexpr std::size_t kDesignated = 1;
constexpr std::size_t kStates = 2 * kModes.size();  // part * 4 + mode

// One character of the text: where it lies, and what each mode costs for it.
struct TCharacter {
  std::size_t Start = 0;         // first code unit
  std::size_t Length = 1;        // 1, or 2 for a surrogate pair
  bool Ascii = false;            // U+0000 to U+007F: the same byte in every character set
  bool ShiftJisVariant = false;  // "\" or "~": "¥" and "‾" in Shift JIS
  bool Kanji = false;            // may go into a Kanji segment
  // Cost[kByte] is in the character set of a designated byte segment.
  std::array<std::int64_t, 4> Cost{kImpossible, kImpossible, kImpossible, kImpossible};
};

// Kana, kanji, the ideographic punctuation and the full-width forms.
bool IsJapanese(char16_t C) {
  return (C >= 0x3000 && C <= 0x30FF) || (C >= 0x3400 && C <= 0x4DBF) || (C >= 0x4E00 && C <= 0x9FFF) ||
         (C >= 0xF900 && C <= 0xFAFF) || (C >= 0xFF00 && C <= 0xFFEF);
}

// Greek and Cyrillic letters, which the Kanji table holds too.
bool IsGreekOrCyrillic(char16_t C) { return C >= 0x0370 && C <= 0x052F; }

std::vector<TCharacter> Characters(const std::u16string& Text, bool Latin1, TKanjiSegments Kanji) {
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
    c.ShiftJisVariant = c.Length == 1 && (unit == u'\\' || unit == u'~');
    c.Cost[kByte] = 8 * kSixths * bytes;
    if (c.Length == 1) {
      if (unit >= u'0' && unit <= u'9') c.Cost[kNumeric] = 10 * kSixths / 3;
      if (TEncoder::AlphanumericCode(unit) >= 0) c.Cost[kAlphanumeric] = 11 * kSixths / 2;
      if (KanjiValue(unit) >= 0) c.Cost[kKanji] = 13 * kSixths;
    }
    characters.push_back(c);
  }
  // Which characters of the table may be written as Kanji: with Japanese,
  // the Japanese ones, and a run of the table's other signs (no letters)
  // that has a Japanese character on either side.
  const auto japanese = [&](std::size_t At) {
    return At < characters.size() && characters[At].Length == 1 && IsJapanese(Text[characters[At].Start]);
  };
  for (std::size_t first = 0; first < characters.size();) {
    TCharacter& c = characters[first];
    const bool inTable = c.Cost[kKanji] < kImpossible;
    if (Kanji == TKanjiSegments::All || !inTable || japanese(first)) {
      c.Kanji = inTable && Kanji != TKanjiSegments::None;
      ++first;
      continue;
    }
    std::size_t end = first;
    const auto sign = [&](std::size_t At) {
      return characters[At].Cost[kKanji] < kImpossible && !japanese(At) &&
             !IsGreekOrCyrillic(Text[characters[At].Start]);
    };
    while (end < characters.size() && sign(end)) ++end;
    if (end == first) {  // a letter
      ++first;
      continue;
    }
    const bool between = first > 0 && japanese(first - 1) && japanese(end);
    for (; first < end; ++first) characters[first].Kanji = between && Kanji == TKanjiSegments::Japanese;
  }
  return characters;
}

// What a stream may hold.
struct TRules {
  bool Plain = true;        // characters before a designator (or without one)
  bool Designated = false;  // characters after a designator
  bool Kanji = false;       // Kanji segments (before the designator)
  bool Variants = true;     // "\" and "~" in byte segments before the designator
  bool Micro = false;       // Micro QR: byte segments of any character, no designator
};

// The cheapest way to write the characters at the count-field widths of
// VersionNumber within Rules: the stream's cost in sixths of a bit
// (kImpossible when some character fits no mode allowed), and in States
// the part and mode of each character (part * 4 + mode). A run of
// characters in one state is one segment; the designator goes before the
// first character of the designated part. Before the designator byte
// segments hold ASCII only.
//
// Cost[s] is the least cost of the characters so far with the last one in
// state s, its segment still open (not rounded up). A character continues
// the segment of its state or opens a new one after any other state of its
// part or of the plain part before, which closes (rounds up) the one
// before. Keeping only the least cost for each state is exact: what follows
// adds the same to every way of reaching it, and rounding up keeps order.
//
// In a Micro version the headers are that version's, a mode it lacks is
// never chosen, and byte segments hold any character undesignated.
std::int64_t Cheapest(const std::vector<TCharacter>& Characters, std::int32_t VersionNumber, const TRules& Rules,
                      std::vector<std::uint8_t>& States) {
  States.assign(Characters.size(), 0);
  if (Characters.empty()) return 0;
  std::array<std::int64_t, 4> header{};
  for (std::size_t m = 0; m < kModes.size(); ++m) {
    const std::int32_t bits = TEncoder::HeaderBits(kModes[m], VersionNumber, Rules.Micro);
    header[m] = bits < 0 ? kImpossible : bits * kSixths;
  }
  const auto allowed = [&](const TCharacter& c, std::size_t Part, std::size_t Mode) {
    if (c.Cost[Mode] >= kImpossible || header[Mode] >= kImpossible) return false;
    if (!(Part == kPlain ? Rules.Plain : Rules.Designated)) return false;
    if (Mode == kKanji) return Part == kPlain && Rules.Kanji && c.Kanji;
    if (Mode == kByte && Part == kPlain && !Rules.Micro) return c.Ascii && (Rules.Variants || !c.ShiftJisVariant);
    return true;
  };
  std::vector<std::array<std::uint8_t, kStates>> from(Characters.size());
  std::array<std::int64_t, kStates> cost{};
  for (std::size_t i = 0; i < Characters.size(); ++i) {
    std::array<std::int64_t, kStates> next;
    next.fill(kImpossible);
    for (std::size_t s = 0; s < kStates; ++s) {
      const std::size_t part = s / kModes.size();
      const std::size_t mode = s % kModes.size();
      if (!allowed(Characters[i], part, mode)) continue;
      const std::int64_t opening = header[mode] + (part == kDesignated ? kECIDesignatorSixths : 0);
      std::int64_t best = i == 0 ? opening : kImpossible;
      std::size_t bestFrom = s;
      if (i > 0) {
        // The same state first: on a tie the segment goes on.
        for (std::size_t k = 0; k < kStates; ++k) {
          const std::size_t p = (s + k) % kStates;
          if (cost[p] >= kImpossible || p / kModes.size() > part) continue;
          const std::int64_t c =
              p == s ? cost[p]
                     : RoundUp(cost[p]) + header[mode] + (p / kModes.size() != part ? kECIDesignatorSixths : 0);
          if (c < best) {
            best = c;
            bestFrom = p;
          }
        }
      }
      if (best >= kImpossible) continue;
      next[s] = best + Characters[i].Cost[mode];
      from[i][s] = static_cast<std::uint8_t>(bestFrom);
    }
    cost = next;
  }
  std::int64_t total = kImpossible;
  std::size_t last = 0;
  for (std::size_t s = 0; s < kStates; ++s) {
    if (cost[s] < kImpossible && RoundUp(cost[s]) < total) {
      total = RoundUp(cost[s]);
      last = s;
    }
  }
  if (total >= kImpossible) return kImpossible;
  States.back() = static_cast<std::uint8_t>(last);
  for (std::size_t i = Characters.size() - 1; i > 0; --i) States[i - 1] = from[i][States[i]];
  return total;
}

}  // namespace

void TEncoder::AppendSmallestSegments(const std::u16string& Text, std::int32_t VersionNumber,
                                      std::vector<TSegmentBits>& Segments, bool Micro) {
  // No character takes fewer than 10/3 bits: a longer text fits no symbol,
  // and is turned away before it is looked at.
  if (Text.size() > 3 * static_cast<std::size_t>(kMaxDataBits) / 10) throw EQRMatrixTooLarge();
  const bool latin1 = std::all_of(Text.begin(), Text.end(), [](char16_t c) { return c <= 0xFF; });
  const std::vector<TCharacter> characters = Characters(Text, latin1, FKanjiSegments);
  std::vector<std::uint8_t> states;
  if (Micro) {
    if (Cheapest(characters, VersionNumber, {.Kanji = true, .Micro = true}, states) >= kImpossible) {
      throw EQRMatrixTooLarge();  // a Micro version whose modes cannot write some character
    }
  } else {
    // The three ways, the first of them on a tie: no designator and no
    // Kanji; the designator first; Kanji segments, then the designator where
    // it is needed. A symbol of a group follows what the symbols before it
    // carry: after a designator it has no Kanji (its plain part is then
    // designated already, and "\" and "~" read as they are); after Kanji
    // segments its plain bytes hold no "\" or "~"; after those no Kanji.
    const TEarlierSegments earlier = FStructuredAppend ? FStructuredAppend->Earlier : TEarlierSegments{};
    std::vector<TRules> ways = {{.Variants = earlier.Designator || !earlier.Kanji},
                                {.Plain = false, .Designated = true}};
    const bool kanji = std::any_of(characters.begin(), characters.end(), [](const TCharacter& c) { return c.Kanji; });
    if (kanji && !earlier.Designator && !earlier.ShiftJisVariants) {
      ways.push_back({.Designated = true, .Kanji = true, .Variants = false});
    }
    std::int64_t best = kImpossible;
    for (const TRules& way : ways) {
      std::vector<std::uint8_t> wayStates;
      const std::int64_t cost = Cheapest(characters, VersionNumber, way, wayStates);
      if (cost < best) {
        best = cost;
        states = std::move(wayStates);
      }
    }
  }
  for (std::size_t first = 0; first < characters.size();) {
    std::size_t end = first + 1;
    while (end < characters.size() && states[end] == states[first]) ++end;
    const std::size_t mode = states[first] % kModes.size();
    if (states[first] / kModes.size() == kDesignated && (first == 0 || states[first - 1] / kModes.size() == kPlain)) {
      const std::int32_t assignment = latin1 ? kECILatin1 : kECIUtf8;
      TSegmentBits eci{{TDataMode::dmECI, assignment}, {}};
      eci.Data.AppendBits(static_cast<std::uint32_t>(assignment), 8);
      Segments.push_back(std::move(eci));
    }
    const std::size_t from = characters[first].Start;
    const std::u16string run = Text.substr(from, characters[end - 1].Start + characters[end - 1].Length - from);
    TSegmentBits segment{{kModes[mode], static_cast<std::int32_t>(end - first)}, {}};
    switch (mode) {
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
