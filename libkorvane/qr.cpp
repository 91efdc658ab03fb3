// The UTF-8 entry point: a thin layer over the symbol object.

#include "qr.h"
#include "QrDecoded.h"

#include "encoders/TextEncoders.h"
#include "qrcode/BitArray.h"
#include "qrcode/DataMode.h"
#include "qrcode/Encoder.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/StructuredAppend.h"
#include "qrcode/Utf8.h"
#include "qrcode/Version.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvane::qr {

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
  const auto side = static_cast<std::size_t>(symbol.FSize);
  symbol.FModules.resize(side * side);
  for (int row = 0; row < symbol.FSize; ++row) {
    for (int column = 0; column < symbol.FSize; ++column) {
      symbol.FModules[static_cast<std::size_t>(row) * side + static_cast<std::size_t>(column)] =
          Object.IsBlack(row, column) ? 1 : 0;
    }
  }
  return symbol;
}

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

DataTooLong::~DataTooLong() = default;

namespace {

// The bits Text needs in version 40 with the encoder Object uses: for index
// 8 the whole stream of its segments, for the others the data segment (mode
// indicator, character count and data). The encoder refuses data longer
// than any symbol before making its bits, so a long text is measured piece
// by piece, and each piece is filtered on its own, never the whole text at
// once: the filters take a character at a time (but the URL form's, which
// keeps what comes before the first "://" as typed: that one is made of the
// whole text). The pieces split no digit group, character pair or
// surrogate pair, and what the encoder puts before any data (a byte-order
// mark) is counted once.
//
// Index 8 is measured as the segmentation cuts the text for version 40,
// exactly, where the segmentation looks at the whole of it (up to 7,094
// code units, no byte segment over 2,956 bytes); a text beyond that, which
// no symbol holds, is the sum of its pieces' streams, each cut on its own
// (a few bits a piece of 960 code units more than one stream would take).
std::int64_t MeasuredBits(const TQuillexQRCode& Object, const std::u16string& Text) {
  const std::unique_ptr<TEncoder> encoder = Object.GetEncoderClass()();
  encoder->SetKanjiSegments(Object.KanjiSegments());
  std::int32_t encoding = Object.Encoding();
  const TDataMode mode = encoder->ChooseMode(Text, encoding);
  const bool smallest = encoding == kSmallestEncoding;
  const auto streamBits = [&](const std::u16string& Piece) {
    std::vector<TSegmentBits> segments;
    encoder->MakeSegments(Piece, mode, encoding, TVersion::MaxNumber, segments);
    return TEncoder::StreamBits(segments, TVersion::MaxNumber);
  };
  if (smallest) {
    try {
      return streamBits(Text);
    } catch (const EQRMatrixTooLarge&) {
      // Beyond what the segmentation looks at: measured in pieces below.
    }
  }
  const auto bitsOf = [&](const std::u16string& Piece) -> std::int64_t {
    if (smallest) return streamBits(Piece);
    TBitArray bits;
    encoder->AppendData(Piece, mode, bits, encoding);
    return std::int64_t{bits.BitCount()};
  };
  const std::int64_t prefix = smallest ? 0 : bitsOf({});
  std::int64_t data = prefix;
  // A multiple of 6 (digit groups of 3, character pairs) within any symbol:
  // 6 escaped bytes a code unit, or 3 bytes a code unit in one segment.
  const std::size_t piece = smallest ? 960 : 480;
  const bool wholeFilter = encoding == kURLEncoding;
  std::u16string whole;
  if (wholeFilter) encoder->FilterText(Text, mode, encoding, whole);
  const std::u16string& source = wholeFilter ? whole : Text;
  std::u16string pending;
  std::u16string filtered;
  const auto measure = [&](std::size_t Count) {
    data += bitsOf(pending.substr(0, Count)) - prefix;
    pending.erase(0, Count);
  };
  for (std::size_t start = 0; start < source.size();) {
    std::size_t end = std::min(source.size(), start + piece);
    if (end < source.size() && IsHighSurrogate(source[end - 1])) ++end;
    if (wholeFilter) {
      pending.append(source, start, end - start);
    } else {
      encoder->FilterText(source.substr(start, end - start), mode, encoding, filtered);
      pending += filtered;
    }
    start = end;
    if (pending.size() < piece) continue;
    std::size_t take = pending.size() - pending.size() % 6;
    if (IsHighSurrogate(pending[take - 1])) --take;
    measure(take);
  }
  if (!pending.empty()) measure(pending.size());
  return smallest ? data : 4 + CharacterCountBits(mode, TVersion::MaxNumber) + data;
}

std::int64_t DataBitsOfLargest(std::uint8_t Level) {
  const auto version = TVersion::VersionByNumber(TVersion::MaxNumber);
  const auto& blocks = version->ECBlocksFor(TErrorCorrectionLevel::FromIndex(Level));
  return std::int64_t{version->TotalCodewords() - blocks.ECCodewordsTotal()} * 8;
}

std::uint8_t CheckedLevel(const Options& Settings) {
  const auto level = static_cast<std::uint8_t>(Settings.Level);
  if (level > 3) throw std::invalid_argument("korvane::qr::Encode: unknown error-correction level");
  if (Settings.QuietZone < 0 || Settings.QuietZone > 100) {
    throw std::invalid_argument("korvane::qr::Encode: quiet zone " + std::to_string(Settings.QuietZone) +
                                " is not within 0 to 100");
  }
  if (Settings.MinVersion < 1 || Settings.MinVersion > 40) {
    throw std::invalid_argument("korvane::qr::Encode: minimum version " + std::to_string(Settings.MinVersion) +
                                " is not within 1 to 40");
  }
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
  switch (Settings.Kanji) {
    case KanjiSegments::All: return TKanjiSegments::All;
    case KanjiSegments::None: return TKanjiSegments::None;
    default: return TKanjiSegments::Japanese;
  }
}

// Gives Object Text, Encoding and the other settings in one update.
void ApplySettings(TQuillexQRCode& Object, std::u16string Text, std::int32_t Encoding, const Options& Settings,
                   std::uint8_t Level, std::optional<TStructuredAppend> Header = std::nullopt) {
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
  if (!Object.Micro() && Object.SymbolVersion() == 0) {
    return DataTooLong(MeasuredBits(Object, Object.Data()), DataBitsOfLargest(Level));
  }
  const auto& unfitted = Object.Unfitted();
  return DataTooLong(unfitted ? unfitted->DataBits : -1, unfitted ? unfitted->CapacityBits : 0,
                     CharactersThatFit(Object, Object.Data()));
}

// A text with more code units than this is measured before it is encoded.
constexpr std::size_t kLongText = 7089;  // the most characters a symbol holds (digits)

Symbol EncodeText(std::u16string Text, std::int32_t Encoding, const Options& Settings, std::uint8_t Level) {
  TQuillexQRCode object;
  if (!Settings.Micro && Settings.Version == 0 && Text.size() > kLongText) {
    // Beyond any symbol it is refused as it is measured, in pieces: the
    // symbol object would filter it whole, and measure it again after
    // that, beside the text it keeps.
    ApplySettings(object, {}, Encoding, Settings, Level);
    const std::int64_t needed = MeasuredBits(object, Text);
    if (needed > DataBitsOfLargest(Level)) throw DataTooLong(needed, DataBitsOfLargest(Level));
  }
  try {
    ApplySettings(object, std::move(Text), Encoding, Settings, Level);
  } catch (const EQRMatrixTooLarge&) {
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
    throw DataTooLong(MeasuredBits(object, text), DataBitsOfLargest(level) * (Count == 0 ? kMaxGroupSymbols : Count));
  }
  std::vector<Symbol> symbols;
  for (const TSymbolPart& part : parts) {
    TQuillexQRCode symbol;
    ApplySettings(symbol, part.Text, part.Encoding, Settings, level,
                  part.Header.Total > 1 ? std::optional(part.Header) : std::nullopt);
    symbols.push_back(SymbolAccess::From(symbol));
  }
  return symbols;
}

Symbol EncodeBytes(const void* Data, std::size_t Size, const Options& Settings) {
  const std::uint8_t level = CheckedLevel(Settings);
  if (Data == nullptr && Size != 0) throw std::invalid_argument("korvane::qr::EncodeBytes: no data at a null pointer");
  // Byte mode with ISO-8859-1 takes each code unit up to U+00FF as the byte
  // of that value.
  const auto* bytes = static_cast<const unsigned char*>(Data);
  return EncodeText(std::u16string(bytes, bytes + Size), 3, Settings, level);
}

}  // namespace korvane::qr
