// The UTF-8 entry point: a thin layer over the symbol object.

#include "qr.h"
#include "QrDecoded.h"

#include "encoders/NeededBits.h"
#include "encoders/TextEncoders.h"
#include "qrcode/Encoder.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/StructuredAppend.h"
#include "qrcode/Utf8.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvane::qr {

// Turns UTF-8 text or raw bytes into plain Symbol values by driving a TQuillexQRCode object. The
// public functions check the settings, decode the text and hand it to EncodeText, which gives the
// object everything in one update; SymbolAccess then copies the grid out, so the result does not
// depend on the object. EncodeGroup instead cuts the text with one object that has the settings
// but no text, and encodes each part with an object of its own. Text that does not fit is reported
// as DataTooLong, with figures measured from the object that holds the settings.
struct SymbolAccess {
  static Symbol From(const TQuillexQRCode& Object);
};

Symbol SymbolAccess::From(const TQuillexQRCode& Object) {
  Symbol symbol;
  symbol.FSize = Object.Rows();
  symbol.FVersion = Object.SymbolInfo().Version;
  symbol.FMicro = Object.SymbolInfo().Micro;
  symbol.FMask = Object.SymbolInfo().Mask;
  symbol.FLostCharacters = Object.SymbolInfo().LostCharacters;
  // The quiet zone stays light; the symbol's rows are copied whole.
  const auto side = static_cast<std::size_t>(symbol.FSize);
  const auto quiet = static_cast<std::size_t>(Object.QuietZone());
  symbol.FModules.assign(side * side, 0);
  // The sizes are unsigned, so the subtraction is made only when it cannot wrap. A side of 29 with
  // a quiet zone of 4 leaves 21 modules to copy; a side of 8 or less with that zone leaves none.
  const std::size_t inner = side > 2 * quiet ? side - 2 * quiet : 0;
  for (std::size_t row = 0; row < inner; ++row) {
    const std::uint8_t* const from = Object.SymbolRow(static_cast<std::int32_t>(row));
    // SymbolRow counts rows without the quiet zone, FModules with it: with side 29 and quiet 4,
    // row 0 starts at (0 + 4) * 29 + 4 = 120.
    std::copy(from, from + inner, symbol.FModules.begin() + static_cast<std::ptrdiff_t>((row + quiet) * side + quiet));
  }
  return symbol;
}

// The sign of FittingCharacters picks the message: below 0 it was not counted and the bits are
// named, while 0 is a real count and gives the message about characters.
DataTooLong::DataTooLong(std::int64_t NeededBits, std::int64_t AvailableBits, std::int64_t FittingCharacters)
    : std::length_error(FittingCharacters < 0 ? "korvane::qr: the data need " + std::to_string(NeededBits) +
                                                    " bits, the largest symbol holds " + std::to_string(AvailableBits) +
                                                    " bits at this error-correction level"
                                              : "korvane::qr: the symbol holds " + std::to_string(FittingCharacters) +
                                                    " characters of the text at this error-correction level"),
      FNeededBits(NeededBits),
      FAvailableBits(AvailableBits),
      FFittingCharacters(FittingCharacters) {}

DataTooLong::DataTooLong(std::int64_t NeededBits, std::int64_t AvailableBits)
    : DataTooLong(NeededBits, AvailableBits, -1) {}

// Being defined here and not in the header, this ties the class's vtable to the library, so
// programs that catch the exception share one definition of its type.
DataTooLong::~DataTooLong() = default;

namespace {

// Checks every setting but Encoding, which CheckedEncoding does, and returns the level as the
// number the symbol object takes. It must run before ApplySettings, which checks nothing itself.
std::uint8_t CheckedLevel(const Options& Settings) {
  const auto level = static_cast<std::uint8_t>(Settings.Level);
  // An enum over std::uint8_t can hold any value a caller casts into it, such as 4; being
  // unsigned, it needs no lower limit.
  if (level > 3) throw std::invalid_argument("korvane::qr::Encode: unknown error-correction level");
  if (Settings.QuietZone < 0 || Settings.QuietZone > 100) {
    throw std::invalid_argument("korvane::qr::Encode: quiet zone " + std::to_string(Settings.QuietZone) +
                                " is not within 0 to 100");
  }
  if (Settings.MinVersion < 1 || Settings.MinVersion > 40) {
    throw std::invalid_argument("korvane::qr::Encode: minimum version " + std::to_string(Settings.MinVersion) +
                                " is not within 1 to 40");
  }
  // The limit follows Micro: version 5 passes for QR Code and is refused for Micro QR. MinVersion
  // above is checked in both cases.
  const int versions = Settings.Micro ? 4 : 40;
  if (Settings.Version < 0 || Settings.Version > versions) {
    throw std::invalid_argument("korvane::qr::Encode: version " + std::to_string(Settings.Version) +
                                " is not within 0 to " + std::to_string(versions));
  }
  if (Settings.Kanji != KanjiSegments::Japanese && Settings.Kanji != KanjiSegments::All &&
      Settings.Kanji != KanjiSegments::None) {
    throw std::invalid_argument("korvane::qr::Encode: unknown choice of Kanji segments");
  }
  const int masks = Settings.Micro ? 4 : 8;
  if (Settings.Mask < -1 || Settings.Mask >= masks) {
    throw std::invalid_argument("korvane::qr::Encode: mask " + std::to_string(Settings.Mask) + " is not within -1 to " +
                                std::to_string(masks - 1));
  }
  return level;
}

// The symbol object's Kanji segments for Settings.Kanji.
TKanjiSegments KanjiOf(const Options& Settings) {
  // CheckedLevel has already refused unknown values, so the default branch is reached by Japanese
  // alone.
  switch (Settings.Kanji) {
    case KanjiSegments::All: return TKanjiSegments::All;
    case KanjiSegments::None: return TKanjiSegments::None;
    default: return TKanjiSegments::Japanese;
  }
}

// Gives Object Text, Encoding and the other settings in one update.
void ApplySettings(TQuillexQRCode& Object, std::u16string Text, std::int32_t Encoding, const Options& Settings,
                   std::uint8_t Level, std::optional<TStructuredAppend> Header = std::nullopt) {
  // Each object needs the encoders registered before Apply, which may be given an encoding index
  // that they serve.
  RegisterTextEncoders(Object);
  Object.Apply({.Data = std::move(Text),
                .Encoding = Encoding,
                .ErrorCorrectionLevel = Level,
                .QuietZone = Settings.QuietZone,
                .MinVersion = Settings.MinVersion,
                .Micro = Settings.Micro,
                .SymbolVersion = Settings.Version,
                .Mask = Settings.Mask,
                .StructuredAppend = Header,
                .KanjiSegments = KanjiOf(Settings)});
}

// What DataTooLong says for Object's text, which did not fit.
DataTooLong TooLong(const TQuillexQRCode& Object, std::uint8_t Level) {
  // With the version chosen automatically the text is held against the largest symbol, and no
  // fitting characters are counted. An exact version or Micro QR takes the other branch.
  if (!Object.Micro() && Object.SymbolVersion() == 0) {
    return DataTooLong(MeasuredBits(Object, Object.Data()), DataBitsOfLargest(Level));
  }
  // Without figures from the object the error says -1 bits needed and 0 available; the count of
  // fitting characters is still taken from the text.
  const auto& unfitted = Object.Unfitted();
  return DataTooLong(unfitted ? unfitted->DataBits : -1, unfitted ? unfitted->CapacityBits : 0,
                     CharactersThatFit(Object, Object.Data()));
}

// A text with more code units than this is measured before it is encoded.
constexpr std::size_t kLongText = 7089;  // the most characters a symbol holds (digits)

Symbol EncodeText(std::u16string Text, std::int32_t Encoding, const Options& Settings, std::uint8_t Level) {
  TQuillexQRCode object;
  // Size counts UTF-16 code units: 7089 go straight to the encoding, 7090 are measured first. An
  // exact version or Micro QR skips this, since TooLong reports those against their own capacity.
  if (!Settings.Micro && Settings.Version == 0 && Text.size() > kLongText) {
    // Beyond any symbol it is refused as it is measured, in pieces: the
    // symbol object would filter it whole, and measure it again after
    // that, beside the text it keeps.
    ApplySettings(object, {}, Encoding, Settings, Level);
    const std::int64_t needed = MeasuredBits(object, Text);
    // Length alone refuses nothing. A long text whose measured bits fit goes on to the full
    // encoding below.
    if (needed > DataBitsOfLargest(Level)) throw DataTooLong(needed, DataBitsOfLargest(Level));
  }
  try {
    ApplySettings(object, std::move(Text), Encoding, Settings, Level);
  } catch (const EQRMatrixTooLarge&) {
    // Text has been moved from by now, so TooLong reads it back from the object.
    throw TooLong(object, Level);
  }
  return SymbolAccess::From(object);
}

// Settings.Encoding; Function names the caller in the message.
std::int32_t CheckedEncoding(const Options& Settings, const char* Function = "Encode") {
  if (Settings.Encoding < 0 || Settings.Encoding > 10) {
    throw std::invalid_argument(std::string("korvane::qr::") + Function + ": encoding index " +
                                std::to_string(Settings.Encoding) + " is not one of 0 to 10");
  }
  return Settings.Encoding;
}

}  // namespace

Symbol Encode(std::string_view Utf8, const Options& Settings) {
  // Settings are checked before decoding, so a bad setting is reported ahead of invalid UTF-8.
  // EncodeDecoded checks them again because the C interface calls it directly.
  CheckedLevel(Settings);
  CheckedEncoding(Settings);
  std::u16string text;
  std::size_t badOffset = 0;
  if (!FromUtf8(Utf8, text, &badOffset)) {
    throw std::invalid_argument(
        "korvane::qr::Encode: the text is not valid UTF-8 (invalid byte sequence at "
        "byte offset " +
        std::to_string(badOffset) + ")");
  }
  return EncodeDecoded(std::move(text), Settings);
}

Symbol EncodeDecoded(std::u16string Text, const Options& Settings) {
  const std::uint8_t level = CheckedLevel(Settings);
  return EncodeText(std::move(Text), CheckedEncoding(Settings), Settings, level);
}

std::vector<Symbol> EncodeGroup(std::string_view Utf8, int Count, const Options& Settings) {
  const std::uint8_t level = CheckedLevel(Settings);
  // A Count of 1 is refused like a negative one; a caller who accepts a single symbol passes 0.
  if (Count != 0 && (Count < 2 || Count > kMaxGroupSymbols)) {
    throw std::invalid_argument("korvane::qr::EncodeGroup: " + std::to_string(Count) +
                                " symbols is not 0 or within 2 to 16");
  }
  if (Settings.Micro) throw std::invalid_argument("korvane::qr::EncodeGroup: Micro QR has no structured append");
  CheckedEncoding(Settings, "EncodeGroup");
  std::u16string text;
  std::size_t badOffset = 0;
  if (!FromUtf8(Utf8, text, &badOffset)) {
    throw std::invalid_argument(
        "korvane::qr::EncodeGroup: the text is not valid UTF-8 (invalid byte sequence at byte offset " +
        std::to_string(badOffset) + ")");
  }
  // The settings, for the cutting (an empty text fits every symbol).
  TQuillexQRCode object;
  ApplySettings(object, {}, Settings.Encoding, Settings, level);
  std::vector<TSymbolPart> parts;
  try {
    parts = SplitText(object, text, Count);
  } catch (const EQRMatrixTooLarge&) {
    // The capacity reported is that of the whole group: three symbols' worth for Count 3, sixteen
    // for Count 0.
    throw DataTooLong(MeasuredBits(object, text), DataBitsOfLargest(level) * (Count == 0 ? kMaxGroupSymbols : Count));
  }
  std::vector<Symbol> symbols;
  for (const TSymbolPart& part : parts) {
    TQuillexQRCode symbol;
    // The encoding comes from the part and not from Settings, so each symbol is written as
    // SplitText planned it. A lone part gets no header, as there is nothing to join.
    ApplySettings(symbol, part.Text, part.Encoding, Settings, level,
                  part.Header.Total > 1 ? std::optional(part.Header) : std::nullopt);
    symbols.push_back(SymbolAccess::From(symbol));
  }
  return symbols;
}

Symbol EncodeBytes(const void* Data, std::size_t Size, const Options& Settings) {
  const std::uint8_t level = CheckedLevel(Settings);
  // A null pointer with Size 0 is accepted and gives an empty text.
  if (Data == nullptr && Size != 0) throw std::invalid_argument("korvane::qr::EncodeBytes: no data at a null pointer");
  // Byte mode with ISO-8859-1 takes each code unit up to U+00FF as the byte
  // of that value.
  const auto* bytes = static_cast<const unsigned char*>(Data);
  // Reading through unsigned char keeps byte 0xE9 as U+00E9; a signed char would widen it to
  // U+FFE9, which this encoding cannot carry.
  return EncodeText(std::u16string(bytes, bytes + Size), 3, Settings, level);
}

}  // namespace korvane::qr
