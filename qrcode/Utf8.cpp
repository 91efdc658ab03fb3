/*
 * Converts text between UTF-16 and UTF-8 and counts its characters. Two templates do the walking:
 * EncodeUtf8 hands out one byte at a time and DecodeUtf8 one code point at a time. The public
 * functions differ in what their callback does with each value: append it to a byte array, a
 * string or a UTF-16 text, or drop it when only validity is asked. No state is kept between calls.
 */
#include "Utf8.h"

namespace korvane {

namespace {

// Calls put once for each byte, in order, with the value still in a char32_t; the callers narrow
// it to their own element type.
template <typename Out>
void EncodeUtf8(const std::u16string& text, Out&& put) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (IsSurrogatePairAt(text, i)) {
      // Each half carries ten bits above its base. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600. The extra step of i then keeps the low half from being read again as a lone
      // surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      cp = 0xFFFD;
    }
    // The ranges are tested in rising order, so each character takes the shortest form. U+20AC
    // falls in the third: E2, 82, AC.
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
}

}  // namespace

std::size_t CharacterCount(const std::u16string& Text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < Text.size(); ++i, ++count) {
    if (IsSurrogatePairAt(Text, i)) ++i;
  }
  return count;
}

// Pairs must be tested first and stepped over whole, or both of their halves would count as lone.
std::size_t LoneSurrogateCount(const std::u16string& Text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (IsSurrogatePairAt(Text, i)) {
      ++i;
    } else if (IsHighSurrogate(Text[i]) || IsLowSurrogate(Text[i])) {
      ++count;
    }
  }
  return count;
}

void AppendUtf8(const std::u16string& Text, TByteArray& Bytes) {
  EncodeUtf8(Text, [&](char32_t b) { Bytes.push_back(static_cast<std::uint8_t>(b)); });
}

std::string ToUtf8(const std::u16string& Text) {
  std::string s;
  EncodeUtf8(Text, [&](char32_t b) { s.push_back(static_cast<char>(b)); });
  return s;
}

namespace {

// Decodes UTF-8 as FromUtf8 describes, giving each character to Character.
template <class F>
bool DecodeUtf8(std::string_view Text, F&& Character, std::size_t* ErrorOffset) {
  // The cast matters where char is signed: a byte of 0x80 or more would otherwise be negative and
  // pass the ASCII test below.
  const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(Text[i]); };
  std::size_t i = 0;
  while (i < Text.size()) {
    const std::uint8_t lead = byteAt(i);
    if (lead < 0x80) {
      Character(lead);
      ++i;
      continue;
    }
    // The lead byte gives the length and the bits it carries; the bounds of
    // the second byte rule out overlong forms, surrogates and values past
    // U+10FFFF (Unicode, Table 3-7).
    std::size_t length = 0;
    char32_t cp = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    // A length still 0 means the byte cannot start a sequence: 80 to C1, or F5 and above. The size
    // is compared by subtraction, which cannot wrap because i is below Text.size() here.
    bool valid = length != 0 && Text.size() - i >= length;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const std::uint8_t b = byteAt(i + k);
      // Only the second byte has the narrowed bounds. E0 80 80 stops at its second byte, since 80
      // is below the A0 required after E0.
      valid = k == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!valid) {
      // The offset is that of the lead byte, even when a later byte is the bad one. On success
      // ErrorOffset is left untouched.
      if (ErrorOffset != nullptr) *ErrorOffset = i;
      return false;
    }
    Character(cp);
    i += length;
  }
  return true;
}

}  // namespace

bool FromUtf8(std::string_view Text, std::u16string& Result, std::size_t* ErrorOffset) {
  Result.clear();
  // The byte count is enough room: one to three bytes give one code unit, and four bytes give two.
  Result.reserve(Text.size());
  return DecodeUtf8(
      Text,
      [&](char32_t cp) {
        if (cp < 0x10000) {
          Result.push_back(static_cast<char16_t>(cp));
        } else {
          // The reverse of the sum in EncodeUtf8: 0x1F600 leaves 0xF600, whose upper bits 0x3D
          // give D83D and lower ten bits 0x200 give DE00.
          cp -= 0x10000;
          Result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
          Result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
      },
      ErrorOffset);
}

bool IsValidUtf8(std::string_view Text, std::size_t* ErrorOffset) {
  return DecodeUtf8(
      Text, [](char32_t) {}, ErrorOffset);
}

}  // namespace korvane
