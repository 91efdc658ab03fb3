// Structured append groups, and how much of a text one symbol holds.

#include "StructuredAppend.h"

#include "Exceptions.h"
#include "QRCode.h"
#include "Utf8.h"

#include <algorithm>
#include <optional>

namespace korvane {

namespace {

// The code unit where each character of Text starts, and Text's size last.
std::vector<std::size_t> CharacterStarts(const std::u16string& Text) {
  std::vector<std::size_t> starts;
  starts.reserve(Text.size() + 1);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    starts.push_back(i);
    if (IsSurrogatePairAt(Text, i)) ++i;
  }
  starts.push_back(Text.size());
  return starts;
}

// Whether Text in Encoding, with Header, makes a symbol of Settings: what
// the symbol and those before it carry then (TEncoder::CarriedSegments), or
// nothing.
std::optional<TEarlierSegments> Fits(const TQuillexQRCode& Settings, const std::u16string& Text, std::int32_t Encoding,
                                     const std::optional<TStructuredAppend>& Header) {
  const std::unique_ptr<TEncoder> encoder = Settings.MakeEncoder();
  encoder->SetStructuredAppend(Header);
  // Any mask tells whether it fits; the first spares the trials.
  if (encoder->ForcedMask() < 0) encoder->SetForcedMask(0);
  TErrorCorrectionLevel level = TErrorCorrectionLevel::FromIndex(Settings.ErrorCorrectionLevel());
  TQRCode record;
  std::u16string filtered;
  try {
    encoder->Encode(Text, Encoding, level, record, filtered);
  } catch (const EQRMatrixTooLarge&) {
    return std::nullopt;
  }
  return encoder->CarriedSegments();
}

// The most characters from First on (First < Last, character indices)
// that fit: the largest End in First..Last with Fits for the characters
// First..End - 1 (First itself when not even one fits).
template <typename F>
std::size_t LongestFitting(std::size_t First, std::size_t Last, F&& FitsRange) {
  std::size_t low = First;  // fits (an empty range is not asked)
  std::size_t high = Last;
  if (FitsRange(First, Last)) return Last;
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    if (FitsRange(First, middle)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

std::uint8_t TEncoder::SegmentParity(const TSegmentBits& Segment) {
  std::uint8_t parity = 0;
  for (const std::uint8_t b : SegmentBytes(Segment)) parity ^= b;
  return parity;
}

std::int32_t CharactersThatFit(const TQuillexQRCode& Settings, const std::u16string& Text) {
  // Sought over code units, an end inside a surrogate pair taken past it:
  // no table of where each character starts (8 bytes a code unit of a text
  // of any length).
  const auto boundary = [&](std::size_t Units) {
    return Units > 0 && IsSurrogatePairAt(Text, Units - 1) ? Units + 1 : Units;
  };
  const auto fits = [&](std::size_t, std::size_t End) {
    return Fits(Settings, Text.substr(0, boundary(End)), Settings.Encoding(), Settings.StructuredAppend()).has_value();
  };
  if (Text.empty() || !fits(0, 1)) return 0;
  const std::size_t units = boundary(LongestFitting(1, Text.size(), fits));
  std::int32_t characters = 0;
  for (std::size_t i = 0; i < units; ++i, ++characters) {
    if (IsSurrogatePairAt(Text, i)) ++i;
  }
  return characters;
}

std::vector<TSymbolPart> SplitText(const TQuillexQRCode& Settings, const std::u16string& Text, std::int32_t Count) {
  if (Settings.Micro() || Count == 1 || Count < 0 || Count > kMaxGroupSymbols) throw EQRMatrixTooLarge();
  if (Count == 0 && Fits(Settings, Text, Settings.Encoding(), std::nullopt)) {
    return {TSymbolPart{Text, Settings.Encoding(), {0, 1, 0, {}}}};
  }
  std::int32_t settled = Settings.Encoding();
  std::u16string text = Text;
  {
    const std::unique_ptr<TEncoder> encoder = Settings.MakeEncoder();
    encoder->ChooseMode(text, settled);
    encoder->GroupText(text, settled);
  }

  const std::vector<std::size_t> starts = CharacterStarts(text);
  const std::size_t characters = starts.size() - 1;
  // Cuts[i] is the first character of part i; the last entry ends the text.
  // A part's segments follow what the parts before it carry (Earlier).
  const auto fitsPart = [&](std::size_t Part, const TEarlierSegments& Earlier, std::size_t First, std::size_t End) {
    const TStructuredAppend header{static_cast<std::int32_t>(Part), kMaxGroupSymbols, 0, Earlier};
    return Fits(Settings, text.substr(starts[First], starts[End] - starts[First]), settled, header);
  };
  // Each part as long as an even share of what is left, or as long as fits.
  const auto cut = [&](std::size_t Parts, bool Even) {
    std::vector<std::size_t> cuts{0};
    TEarlierSegments earlier;
    for (std::size_t part = 0; part < Parts && cuts.back() < characters; ++part) {
      const std::size_t first = cuts.back();
      const auto fits = [&](std::size_t F, std::size_t E) { return fitsPart(part, earlier, F, E).has_value(); };
      const std::size_t share = first + (characters - first + (Parts - part) - 1) / (Parts - part);
      std::size_t end = Even && fits(first, share) ? share : LongestFitting(first, characters, fits);
      if (end == first) return std::vector<std::size_t>{};  // not one character fits
      earlier = *fitsPart(part, earlier, first, end);
      cuts.push_back(end);
    }
    if (cuts.back() < characters) return std::vector<std::size_t>{};
    return cuts;
  };

  std::vector<std::size_t> cuts;
  if (Count == 0) {
    cuts = cut(kMaxGroupSymbols, false);
    if (cuts.empty()) throw EQRMatrixTooLarge();
    const std::size_t fewest = cuts.size() - 1;
    if (std::vector<std::size_t> even = cut(fewest, true); even.size() == cuts.size()) cuts = std::move(even);
  } else {
    cuts = cut(static_cast<std::size_t>(Count), true);
    if (cuts.empty()) throw EQRMatrixTooLarge();
    // A short text: the last symbols hold nothing.
    while (cuts.size() < static_cast<std::size_t>(Count) + 1) cuts.push_back(characters);
  }

  const auto total = static_cast<std::int32_t>(cuts.size() - 1);
  std::vector<TSymbolPart> parts;
  std::uint8_t parity = 0;
  TEarlierSegments earlier;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    TSymbolPart part{text.substr(starts[cuts[i]], starts[cuts[i + 1]] - starts[cuts[i]]),
                     settled,
                     {static_cast<std::int32_t>(i), total, 0, earlier}};
    const std::unique_ptr<TEncoder> encoder = Settings.MakeEncoder();
    encoder->SetStructuredAppend(part.Header);
    encoder->SetForcedMask(0);
    TQRCode record;
    std::u16string filtered;
    encoder->Encode(part.Text, part.Encoding, TErrorCorrectionLevel::FromIndex(Settings.ErrorCorrectionLevel()), record,
                    filtered);
    parity ^= encoder->DataParity();
    earlier = encoder->CarriedSegments();
    parts.push_back(std::move(part));
  }
  for (TSymbolPart& part : parts) part.Header.Parity = parity;
  return parts;
}

}  // namespace korvane
