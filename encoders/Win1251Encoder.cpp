#include "Win1251Encoder.h"

#include "qrcode/Utf8.h"

#include <algorithm>
#include <array>

namespace korvane {

namespace {

constexpr char16_t kUndefined = 0;

// The upper half of the Windows-1251 code page, bytes 0x80 to 0xBF, as
// published: the character each byte stands for. 0x98 is unassigned.
// Bytes 0xC0 to 0xFF are U+0410 to U+044F in order (А to я).
constexpr std::array<char16_t, 64> kHighBytes = {
    //      0       1       2       3       4       5       6       7
    0x0402,     0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC,     0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452,     0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    kUndefined, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0,     0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401,     0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0,     0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451,     0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

constexpr char16_t kFirstBasicCyrillic = 0x0410;  // А, byte 0xC0
constexpr char16_t kLastBasicCyrillic = 0x044F;   // я, byte 0xFF
constexpr std::uint8_t kReplacement = 0x3F;       // "?"

// The byte of Ch in Windows-1251, or nothing when the code page lacks it.
constexpr bool Win1251Byte(char16_t Ch, std::uint8_t& Byte) {
  if (Ch < 0x80) {
    Byte = static_cast<std::uint8_t>(Ch);
    return true;
  }
  if (Ch >= kFirstBasicCyrillic && Ch <= kLastBasicCyrillic) {
    Byte = static_cast<std::uint8_t>(0xC0 + (Ch - kFirstBasicCyrillic));
    return true;
  }
  if (Ch == kUndefined) return false;
  for (std::size_t i = 0; i < kHighBytes.size(); ++i) {
    if (kHighBytes[i] == Ch) {
      Byte = static_cast<std::uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

constexpr int CountAboveLatin1() {
  int n = kLastBasicCyrillic - kFirstBasicCyrillic + 1;
  for (char16_t c : kHighBytes) n += c > 0xFF ? 1 : 0;
  return n;
}
static_assert(CountAboveLatin1() == 112, "Windows-1251 holds 112 characters above U+00FF");

bool IsWin1251Index(std::int32_t Encoding) { return Encoding == kWin1251Encoding || Encoding == kWin1251ECIEncoding; }

}  // namespace

bool IsWin1251Char(char16_t Ch) {
  std::uint8_t byte = 0;
  return Ch > 0xFF && Win1251Byte(Ch, byte);
}

char16_t Win1251Character(std::uint8_t Byte) {
  if (Byte < 0x80) return Byte;
  if (Byte >= 0xC0) return static_cast<char16_t>(kFirstBasicCyrillic + (Byte - 0xC0));
  return kHighBytes[Byte - 0x80];
}

void AppendWin1251(const std::u16string& Text, TByteArray& Bytes) {
  Bytes.reserve(Bytes.size() + Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    std::uint8_t byte = kReplacement;
    if (!Win1251Byte(Text[i], byte)) {
      // A character beyond the Basic Multilingual Plane is still one character.
      if (IsSurrogatePairAt(Text, i)) ++i;
    }
    Bytes.push_back(byte);
  }
}

void TWin1251Encoder::FilterText(const std::u16string& Text, TDataMode Mode, std::int32_t Encoding,
                                 std::u16string& Filtered) {
  if (!IsWin1251Index(Encoding)) {
    TEncoder::FilterText(Text, Mode, Encoding, Filtered);
    return;
  }
  // Code units up to U+00FF all pass, those the code page lacks as the "?"
  // the symbol holds in their place.
  Filtered.clear();
  for (char16_t c : Text) {
    std::uint8_t byte = 0;
    if (c <= 0xFF && !Win1251Byte(c, byte)) {
      Filtered.push_back(kReplacement);
    } else if (c <= 0xFF || IsWin1251Char(c)) {
      Filtered.push_back(c);
    }
  }
}

void TWin1251Encoder::AppendData(const std::u16string& Text, TDataMode Mode, TBitArray& Bits, std::int32_t Encoding) {
  if (!IsWin1251Index(Encoding)) {
    TEncoder::AppendData(Text, Mode, Bits, Encoding);
    return;
  }
  // One byte a character, and a character is at most two code units.
  CheckDataRoom(Bits, 8 * std::min<std::uint64_t>(Text.size() / 2, kMaxDataBits + 1));
  TByteArray bytes;
  AppendWin1251(Text, bytes);
  AppendBytes(bytes, Bits);
}

std::int32_t TWin1251Encoder::ECIAssignment(std::int32_t Encoding) const {
  return Encoding == kWin1251ECIEncoding ? kECIWindows1251 : TEncoder::ECIAssignment(Encoding);
}

std::int32_t TWin1251Encoder::LostCharacters(const std::u16string& Text, const std::u16string& Filtered,
                                             std::int32_t Encoding) const {
  if (!IsWin1251Index(Encoding)) return TEncoder::LostCharacters(Text, Filtered, Encoding);
  // Filtering leaves out what lies above U+00FF outside the code page (lone
  // surrogates and pairs too) and writes "?" for the code units up to U+00FF
  // that it lacks: every character of Text outside the code page is lost.
  std::size_t lost = 0;
  std::uint8_t byte = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (IsSurrogatePairAt(Text, i)) {
      ++i;
      ++lost;
    } else if (!Win1251Byte(Text[i], byte)) {
      ++lost;
    }
  }
  return static_cast<std::int32_t>(std::min<std::size_t>(lost, INT32_MAX));
}

std::unique_ptr<TEncoder> CreateWin1251Encoder() { return std::make_unique<TWin1251Encoder>(); }

}  // namespace korvane
