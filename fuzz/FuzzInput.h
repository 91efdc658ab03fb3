#pragma once

// Small helpers shared by the fuzz targets: reading settings and a UTF-16
// text out of the fuzzer's bytes, and stopping on a broken property.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace korvane::fuzz {

// Stops the run so that libFuzzer saves the input: a property that must
// hold for every input did not. What names the property.
[[noreturn]] inline void Fail(const char* What) {
  std::fprintf(stderr, "fuzz: property broken: %s\n", What);
  __builtin_trap();
}

inline void Check(bool Holds, const char* What) {
  if (!Holds) Fail(What);
}

// Reads the fuzzer's bytes front to back; past the end every read gives 0.
class TInputReader {
public:
  TInputReader(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}

  std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }

  // Four bytes, least significant first, as a signed value: any 32-bit
  // value, negative and large ones included.
  std::int32_t Int32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{Byte()} << (8 * i);
    return static_cast<std::int32_t>(v);
  }

  // The rest as UTF-16 code units, two bytes each, least significant first
  // (so lone and paired surrogates come as they are); an odd last byte is
  // one more code unit. At most MaxUnits are taken.
  std::u16string Text(std::size_t MaxUnits = SIZE_MAX) {
    std::u16string text;
    while (FPos < FSize && text.size() < MaxUnits) {
      const std::uint8_t low = Byte();
      const std::uint8_t high = Byte();
      text.push_back(static_cast<char16_t>(low | (high << 8)));
    }
    return text;
  }

private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

// The UTF-8 form of a UTF-16 text written out here on its own, without the
// library's converter: a surrogate pair is one four-byte character, a lone
// surrogate becomes U+FFFD.
inline std::string ReferenceUtf8(std::u16string_view Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    std::uint32_t cp = Text[i];
    const bool high = cp >= 0xD800 && cp <= 0xDBFF;
    if (high && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (Text[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    const auto put = [&out](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
    if (cp < 0x80) {
      put(cp);
    } else if (cp < 0x800) {
      put(0xC0 | (cp >> 6));
      put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      put(0xE0 | (cp >> 12));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    } else {
      put(0xF0 | (cp >> 18));
      put(0x80 | ((cp >> 12) & 0x3F));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace korvane::fuzz
