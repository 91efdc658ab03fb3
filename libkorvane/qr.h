#pragma once

// The encoder in one call, for programs that hold their text as UTF-8:
//
//   #include <korvane/qr.h>
//
//   const korvane::qr::Symbol symbol = korvane::qr::Encode("Hello");
//   for (int row = 0; row < symbol.Size(); ++row)
//     for (int column = 0; column < symbol.Size(); ++column)
//       draw(row, column, symbol.IsDark(row, column));
//
// Encode runs the same encoder as the Korvane programs (with the
// Windows-1251 and URL encoders for indices 7, 10 and 6) and copies its
// grid; EncodeBytes puts bytes as they are into byte mode. A text that fits
// no version at the chosen level raises DataTooLong, which says how many
// bits it needs and how many the symbol holds; a caller may retry with a
// shorter text or a lower level.
//
// Nothing is lost silently: an encoding that cannot carry some characters
// of the text (index 1 with letters, 7 with Chinese) still makes a symbol
// of the rest, as the Korvane programs do, and Symbol::LostCharacters()
// tells how many characters were left out or replaced. A caller that
// wants no loss checks it is 0 (or picks index 8, 9 or 5, which carry
// every character).
//
// The header needs C++17; the std::span overload of EncodeBytes is there
// from C++20 on. C programs use <korvane/qr_c.h>.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>
#if __cplusplus >= 202002L
#include <span>
#endif

// What the shared library exports: this header's names and nothing else.
#if defined(__GNUC__)
#define KORVANE_QR_API __attribute__((visibility("default")))
#else
#define KORVANE_QR_API
#endif

namespace korvane::qr {

// Error-correction level: about 7, 15, 25 and 30 % of the codewords may be
// restored.
enum class ErrorCorrection : std::uint8_t { L, M, Q, H };

// Which characters encoding 8 writes in Kanji segments (13 bits each, the
// characters that Shift JIS holds in two bytes).
//   Japanese: kana, kanji, the ideographic punctuation and the full-width
//     forms, and the other signs of Shift JIS where they stand between those
//   All: every such character, Cyrillic and Greek letters too (the fewest
//     bits; some readers read no Kanji segment and show nothing)
//   None: no Kanji segments
enum class KanjiSegments : std::uint8_t { Japanese, All, None };

struct Options {
  ErrorCorrection Level = ErrorCorrection::L;
  // How the text becomes data:
  //   0 automatic: numeric, alphanumeric or byte (ISO-8859-1, or UTF-8 with a
  //     byte-order mark when the text holds characters beyond U+00FF)
  //   1 numeric   2 alphanumeric   3 byte ISO-8859-1
  //   4 byte UTF-8 with byte-order mark   5 byte UTF-8
  //   6 URL form (percent-escaped UTF-8)   7 byte Windows-1251
  //   8 the smallest symbol: the text cut into numeric, alphanumeric, byte
  //     and Kanji segments so that the data take the fewest bits, within
  //     what readers need: byte segments beyond ASCII after one ECI
  //     designator, 3 (ISO-8859-1) when every character is in it, else 26
  //     (UTF-8); Kanji segments (see Kanji) only before the designator;
  //     beside Kanji segments no "\" or "~" in bytes before it
  //   9 ECI 26 designator, then byte UTF-8 (no byte-order mark)
  //   10 ECI 22 designator, then byte Windows-1251
  // Characters the chosen encoding cannot carry are left out (or, in
  // Windows-1251, written as "?"): see Symbol::LostCharacters.
  std::int32_t Encoding = 0;
  // Light modules around the symbol on every side, 0 to 100.
  std::int32_t QuietZone = 4;
  // The smallest version to use, 1 to 40; a text too long for it takes a
  // larger one. Not used for Micro QR.
  std::int32_t MinVersion = 1;
  // Micro QR instead of QR Code: the smallest of M1 to M4 that holds the
  // text at Level (M1 only at L, which it stands for: it detects errors
  // only; M2 and M3 at L and M; M4 at L, M and Q; none at H). Micro QR has
  // no ECI designator: encodings 9 and 10 fit no Micro symbol. Readers want
  // a quiet zone of 2 modules at least.
  bool Micro = false;
  // Exactly this version: 1 to 40, or 1 to 4 (M1 to M4) with Micro; 0 for
  // the smallest that holds the text. A text too long for it raises
  // DataTooLong.
  std::int32_t Version = 0;
  // This data mask: 0 to 7, or 0 to 3 with Micro; -1 for the one the
  // standard's evaluation prefers.
  std::int32_t Mask = -1;
  // The characters of encoding 8's Kanji segments.
  KanjiSegments Kanji = KanjiSegments::Japanese;
};

// The data fit no version at the chosen level. NeededBits counts the bits of
// the data segment (mode indicator and character count included) in version
// 40, for encoding 8 those of the whole stream of its segments;
// AvailableBits is what version 40 holds at that level. With an exact
// Version, or with Micro, both are of that version (of M4, the largest
// Micro version, when none was given; NeededBits -1 when no Micro version can
// write the text's characters), and FittingCharacters tells how many
// characters from the start of the text the symbol holds.
class KORVANE_QR_API DataTooLong : public std::length_error {
public:
  DataTooLong(std::int64_t NeededBits, std::int64_t AvailableBits);
  DataTooLong(std::int64_t NeededBits, std::int64_t AvailableBits, std::int64_t FittingCharacters);
  ~DataTooLong() override;
  std::int64_t NeededBits() const { return FNeededBits; }
  std::int64_t AvailableBits() const { return FAvailableBits; }
  // How many characters (a character beyond U+FFFF counts once) from the
  // start of the text fit; -1 when not counted (no exact version, no Micro).
  std::int64_t FittingCharacters() const { return FFittingCharacters; }

private:
  std::int64_t FNeededBits;
  std::int64_t FAvailableBits;
  std::int64_t FFittingCharacters;
};

// One encoded symbol with its quiet zone. A plain value: copy it, keep it.
class Symbol {
public:
  // Modules per side, quiet zone included.
  int Size() const { return FSize; }
  // Whether the module at Row (from the top) and Column (from the left) is
  // dark; false outside the symbol.
  bool IsDark(int Row, int Column) const;
  // The symbol's version, 1 to 40, or 1 to 4 (M1 to M4) for Micro QR.
  int Version() const { return FVersion; }
  // Whether it is a Micro QR symbol.
  bool Micro() const { return FMicro; }
  // The data mask, 0 to 7 (0 to 3 for Micro QR).
  int Mask() const { return FMask; }
  // How many characters of the text (a character beyond U+FFFF counts once)
  // the encoding left out or replaced: 0 when the symbol holds the text.
  int LostCharacters() const { return FLostCharacters; }

private:
  friend struct SymbolAccess;

  int FSize = 0;
  int FVersion = 0;
  bool FMicro = false;
  int FMask = -1;
  int FLostCharacters = 0;
  std::vector<std::uint8_t> FModules;  // Size x Size, row by row, 1 dark
};

// Encodes Utf8 into a symbol. Raises DataTooLong when the text fits no
// version at Settings.Level, and std::invalid_argument when Utf8 is not valid
// UTF-8 or a setting is out of its range.
KORVANE_QR_API Symbol Encode(std::string_view Utf8, const Options& Settings = {});

// Encodes Size bytes at Data in byte mode, each as it is (Settings.Encoding
// is not used). Raises what Encode raises, except for the UTF-8 check.
KORVANE_QR_API Symbol EncodeBytes(const void* Data, std::size_t Size, const Options& Settings = {});
#if __cplusplus >= 202002L
inline Symbol EncodeBytes(std::span<const std::byte> Data, const Options& Settings = {}) {
  return EncodeBytes(Data.data(), Data.size(), Settings);
}
#endif

// A structured append group: Utf8 cut into Count symbols (2 to 16) of about
// the same number of characters, each with the group's header (its
// position, the count and the parity of the whole message), which readers
// join back into the text; Count 0 for the fewest symbols that hold it (one
// symbol, without a header, when one does). Settings apply to every symbol
// (not Micro: Micro QR has no structured append). Raises DataTooLong when
// Count (or 16) symbols do not hold the text, and what Encode raises.
KORVANE_QR_API std::vector<Symbol> EncodeGroup(std::string_view Utf8, int Count, const Options& Settings = {});

inline bool Symbol::IsDark(int Row, int Column) const {
  if (Row < 0 || Column < 0 || Row >= FSize || Column >= FSize) return false;
  return FModules[static_cast<std::size_t>(Row) * static_cast<std::size_t>(FSize) + static_cast<std::size_t>(Column)] !=
         0;
}

}  // namespace korvane::qr
