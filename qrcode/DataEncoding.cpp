// The data side of TEncoder: mode choice, filtering and the segment
// appenders for numeric, alphanumeric and byte mode (ISO/IEC 18004, 7.4).

#include "Encoder.h"

#include "Exceptions.h"
#include "KanjiTable.h"
#include "Utf8.h"

#include <algorithm>
#include <array>

namespace korvane {

namespace {

// Values of the 45 alphanumeric characters, indexed by code unit 0..95.
constexpr std::array<std::int8_t, 96> kAlphanumericTable = [] {
  // Entries left at -1 mark characters outside the set. The others run 0 to 9 for the digits, 10
  // to 35 for the letters and 36 to 44 in the order of kRest, so a space is 36 and a colon 44.
  std::array<std::int8_t, 96> t{};
  t.fill(-1);
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
  constexpr char kRest[] = " $%*+-./:";
  for (int i = 0; i < 9; ++i) t[static_cast<std::size_t>(kRest[i])] = static_cast<std::int8_t>(36 + i);
  return t;
}();

// Only the ASCII digits count; a full-width digit fails, which keeps the subtraction of '0' in
// AppendNumeric within 0 to 9.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A length that stands for "more than any symbol holds": every count of
// characters or bytes above kMaxDataBits needs more bits than that, so a
// longer one can be cut down to it before it is multiplied.
std::uint64_t Capped(std::size_t Length) { return std::min<std::uint64_t>(Length, TEncoder::kMaxDataBits + 1); }

}  // namespace

// The size test comes before the lookup, so code units from 96 up, lower-case letters among them,
// give -1 without reading past the table.
std::int32_t TEncoder::AlphanumericCode(char16_t Ch) {
  return Ch < kAlphanumericTable.size() ? kAlphanumericTable[Ch] : -1;
}

// A nonzero Encoding is the caller's choice and stays as it is. For 0 the text decides: "123"
// gives numeric, "A1" alphanumeric, "a1" byte mode. Digits are tested first because they also pass
// the alphanumeric test and take fewer bits as numbers. Encoding is rewritten only when the
// automatic choice ends in byte mode.
TDataMode TEncoder::ChooseMode(const std::u16string& Text, std::int32_t& Encoding) {
  if (Encoding != 0) {
    if (Encoding == 1) return TDataMode::dmNumeric;
    if (Encoding == 2) return TDataMode::dmAlphanumeric;
    return TDataMode::dmByte;
  }
  if (!Text.empty() && std::all_of(Text.begin(), Text.end(), IsDigit)) return TDataMode::dmNumeric;
  if (!Text.empty() && std::all_of(Text.begin(), Text.end(), [](char16_t c) { return AlphanumericCode(c) >= 0; })) {
    return TDataMode::dmAlphanumeric;
  }
  // all_of is true for an empty range, hence the emptiness test: an empty text ends in byte mode
  // with encoding 4.
  const bool latin1 = !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char16_t c) { return c <= 0xFF; });
  Encoding = latin1 ? 3 : 4;
  return TDataMode::dmByte;
}

// Keeps the characters that the mode can carry, in their order: "A1b2" in numeric mode becomes
// "12". The appenders rely on this having run. Filtered must be a different string from Text,
// since it is cleared before Text is read.
void TEncoder::FilterText(const std::u16string& Text, TDataMode Mode, std::int32_t Encoding, std::u16string& Filtered) {
  Filtered.clear();
  for (char16_t c : Text) {
    bool keep = false;
    switch (Mode) {
      case TDataMode::dmNumeric: keep = IsDigit(c); break;
      case TDataMode::dmAlphanumeric: keep = AlphanumericCode(c) >= 0; break;
      case TDataMode::dmByte:
        keep = (Encoding == 3 && c <= 0xFF) || Encoding == 4 || Encoding == 5 || Encoding == kSmallestEncoding ||
               Encoding == kUtf8ECIEncoding;
        break;
      default: break;
    }
    if (keep) Filtered.push_back(c);
  }
}

void TEncoder::AppendData(const std::u16string& Text, TDataMode Mode, TBitArray& Bits, std::int32_t Encoding) {
  switch (Mode) {
    case TDataMode::dmNumeric: AppendNumeric(Text, Bits); break;
    case TDataMode::dmAlphanumeric: AppendAlphanumeric(Text, Bits); break;
    case TDataMode::dmByte: AppendByteData(Text, Bits, Encoding); break;
    case TDataMode::dmKanji: AppendKanji(Text, Bits); break;
    default: FInternalError = true; break;
  }
}

std::int32_t TEncoder::ECIAssignment(std::int32_t Encoding) const {
  return Encoding == kUtf8ECIEncoding ? kECIUtf8 : -1;
}

// Encoding 4 would put a byte order mark before the text. After this change MakeSegments announces
// UTF-8 with an ECI designator instead, and AppendByteData leaves the mark out.
void TEncoder::GroupText(std::u16string& /*Text*/, std::int32_t& Encoding) {
  if (Encoding == 4) Encoding = kUtf8ECIEncoding;
}

std::int32_t TEncoder::LostCharacters(const std::u16string& Text, const std::u16string& Filtered,
                                      std::int32_t /*Encoding*/) const {
  // Filtering only ever leaves characters out; what is kept is written,
  // a lone surrogate as U+FFFD.
  const std::size_t before = CharacterCount(Text);
  const std::size_t after = CharacterCount(Filtered);
  // The comparison keeps the unsigned difference from wrapping. With 5 characters before, 3 after
  // and one of those a lone surrogate, the result is 2 + 1 = 3.
  const std::size_t lost = (before > after ? before - after : 0) + LoneSurrogateCount(Filtered);
  return static_cast<std::int32_t>(std::min<std::size_t>(lost, INT32_MAX));
}

void TEncoder::MakeSegments(const std::u16string& Text, TDataMode Mode, std::int32_t Encoding,
                            std::int32_t VersionNumber, std::vector<TSegmentBits>& Segments, bool Micro) {
  Segments.clear();
  if (Encoding == kSmallestEncoding) {
    AppendSmallestSegments(Text, VersionNumber, Segments, Micro);
    return;
  }
  if (const std::int32_t eci = ECIAssignment(Encoding); eci >= 0) {
    TSegmentBits designator{{TDataMode::dmECI, eci}, {}};
    // One byte holds the assignment numbers 0 to 127, the only ones used here.
    designator.Data.AppendBits(static_cast<std::uint32_t>(eci & 0x7F), 8);
    // The designator has to stand ahead of the data segment, because an ECI applies to what
    // follows it.
    Segments.push_back(std::move(designator));
  }
  TSegmentBits data{{Mode, 0}, {}};
  AppendData(Text, Mode, data.Data, Encoding);
  // Byte mode counts bytes, not characters, so the count is taken after the data are written: one
  // "é" in UTF-8 counts 2. The other modes count code units.
  data.Segment.Count = Mode == TDataMode::dmByte
                           ? data.Data.ByteCount()
                           : static_cast<std::int32_t>(std::min<std::size_t>(Text.size(), TBitArray::kMaxBits));
  Segments.push_back(std::move(data));
}

void TEncoder::AppendModeIndicator(TDataMode Mode, TBitArray& Bits) { Bits.AppendBits(ModeIndicator(Mode), 4); }

void TEncoder::AppendCharacterCount(std::int32_t Count, std::int32_t VersionNumber, TDataMode Mode, TBitArray& Bits) {
  const std::int32_t width = CharacterCountBits(Mode, VersionNumber);
  // The largest count is 2^width - 1: a field of 8 bits takes 255, while 256 sets FInternalError
  // and appends nothing.
  if (Count < 0 || (std::int64_t{1} << width) - 1 < Count) {
    FInternalError = true;
    return;
  }
  Bits.AppendBits(static_cast<std::uint32_t>(Count), width);
}

void TEncoder::CheckDataRoom(const TBitArray& Bits, std::uint64_t MoreBits) {
  const std::int32_t have = Bits.BitCount();
  // The first test keeps the difference from being negative, which the cast would turn into a huge
  // allowance. Data that fill the room exactly pass.
  if (have > kMaxDataBits || MoreBits > static_cast<std::uint64_t>(kMaxDataBits - have)) {
    throw EQRMatrixTooLarge();
  }
}

void TEncoder::AppendBytes(const TByteArray& Bytes, TBitArray& Bits) {
  CheckDataRoom(Bits, 8 * Capped(Bytes.size()));
  // This 32-bit product cannot overflow, because the check above has already refused any size that
  // would make it do so.
  Bits.Reserve(Bits.BitCount() + 8 * static_cast<std::int32_t>(Bytes.size()));
  for (std::uint8_t b : Bytes) Bits.AppendBits(b, 8);
}

void TEncoder::AppendNumeric(const std::u16string& Text, TBitArray& Bits) {
  const std::size_t n = Text.size();
  // 10 bits a group of three digits; 7 or 4 for two or one left over.
  const std::uint64_t digits = Capped(n);
  // Eight digits, for instance, need 2 * 10 + 7 = 27 bits.
  CheckDataRoom(Bits, 10 * (digits / 3) + (digits % 3 == 2 ? 7 : digits % 3 == 1 ? 4 : 0));
  auto d = [&](std::size_t i) { return static_cast<std::uint32_t>(Text[i] - u'0'); };
  std::size_t i = 0;
  while (i < n) {
    if (i + 2 < n) {
      // "12345" is written as 123 in 10 bits, then 45 in 7. The widths suffice since 999 < 1024,
      // 99 < 128 and 9 < 16.
      Bits.AppendBits(d(i) * 100 + d(i + 1) * 10 + d(i + 2), 10);
      i += 3;
    } else if (i + 1 < n) {
      Bits.AppendBits(d(i) * 10 + d(i + 1), 7);
      i += 2;
    } else {
      Bits.AppendBits(d(i), 4);
      i += 1;
    }
  }
}

void TEncoder::AppendAlphanumeric(const std::u16string& Text, TBitArray& Bits) {
  const std::size_t n = Text.size();
  // 11 bits a pair of characters, 6 for one left over.
  const std::uint64_t characters = Capped(n);
  CheckDataRoom(Bits, 11 * (characters / 2) + 6 * (characters % 2));
  std::size_t i = 0;
  while (i < n) {
    const std::int32_t c1 = AlphanumericCode(Text[i]);
    // A character without a code ends the work here; the pairs already appended stay in Bits, and
    // FInternalError tells that they are incomplete.
    if (c1 < 0) {
      FInternalError = true;
      return;
    }
    if (i + 1 < n) {
      const std::int32_t c2 = AlphanumericCode(Text[i + 1]);
      if (c2 < 0) {
        FInternalError = true;
        return;
      }
      // "AC" gives 10 * 45 + 12 = 462. The largest pair, 44 * 45 + 44 = 2024, still fits into 11
      // bits.
      Bits.AppendBits(static_cast<std::uint32_t>(c1 * 45 + c2), 11);
      i += 2;
    } else {
      Bits.AppendBits(static_cast<std::uint32_t>(c1), 6);
      i += 1;
    }
  }
}

void TEncoder::AppendByteData(const std::u16string& Text, TBitArray& Bits, std::int32_t Encoding) {
  TByteArray bytes;
  // Every code unit gives one byte at least: a text too long for that is
  // refused before its bytes are made.
  if ((Encoding >= 3 && Encoding <= 5) || Encoding == kUtf8ECIEncoding) CheckDataRoom(Bits, 8 * Capped(Text.size()));
  switch (Encoding) {
    case 3:
      bytes.reserve(Text.size());
      // The mask loses nothing once FilterText has removed the code units above 0xFF for encoding
      // 3.
      for (char16_t c : Text) bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
      break;
    case 4:
      bytes = {0xEF, 0xBB, 0xBF};
      AppendUtf8(Text, bytes);
      break;
    case 5:
    case kUtf8ECIEncoding: AppendUtf8(Text, bytes); break;
    default: break;
  }
  // AppendBytes checks the room again with the real byte count, since UTF-8 can take up to three
  // bytes for one code unit and encoding 4 adds three more.
  AppendBytes(bytes, Bits);
}

void TEncoder::AppendKanji(const std::u16string& Text, TBitArray& Bits) {
  // Each code unit takes 13 bits, so the whole need is known, and refused if too large, before any
  // lookup.
  CheckDataRoom(Bits, 13 * Capped(Text.size()));
  for (char16_t c : Text) {
    const std::int32_t value = KanjiValue(c);
    if (value < 0) {
      FInternalError = true;
      return;
    }
    Bits.AppendBits(static_cast<std::uint32_t>(value), 13);
  }
}

}  // namespace korvane
