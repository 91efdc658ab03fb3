#pragma once

// TURLEncoder serves encoding index 6: the text becomes its percent-escaped
// URL form, which goes into one byte-mode segment as UTF-8. Every other
// index is handled exactly as by TEncoder.
//
//   index 6   ChooseMode  byte mode (inherited)
//             FilterText  URLEncodeText(Text): the text result is the URL form
//             AppendData  the UTF-8 bytes of the URL form
//
// The URL form: everything up to and including the colon of the first "://"
// is kept as it is (scheme, or whatever stands before it); the rest is taken
// as UTF-8 and each byte is kept when IsURLSafeByte accepts it, written as
// "+" when it is a space, and as "%" and two upper-case hexadecimal digits
// otherwise. The text's own "+" is escaped too ("%2B"), although
// IsURLSafeByte accepts it: kept as it is, it would read back as a space,
// and "a+b" and "a b" would give the same symbol.
//
//   "x://a b" -> "x://a+b"    "50% off" -> "50%25+off"    "[1]" -> "%5B1%5D"
//   "a+b" -> "a%2Bb"          "x://a+b c" -> "x://a%2Bb+c"

#include "qrcode/Encoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvane {

// The encoding index that TURLEncoder serves.
inline constexpr std::int32_t kURLEncoding = 6;

// Digits of the escapes, indexed by the value of a half byte.
inline constexpr std::u16string_view HexDigits = u"0123456789ABCDEF";

// ChooseMode is inherited: index 6 is byte mode whatever the text, and an
// automatic choice (index 0) looks at the text as typed. Choosing from the
// URL form instead could pick alphanumeric mode ("%D0%96" is alphanumeric),
// and the text result would then lose every character outside that set.
class TURLEncoder final : public TEncoder {
public:
  void FilterText(const std::u16string& Text, TDataMode Mode, std::int32_t Encoding, std::u16string& Filtered) override;
  void AppendData(const std::u16string& Text, TDataMode Mode, TBitArray& Bits, std::int32_t Encoding) override;
  // Index 6: a group cuts the URL form, each symbol in index 5 (its bytes
  // as they are): the URL form of a piece cut out of the text is not the
  // piece of the URL form.
  void GroupText(std::u16string& Text, std::int32_t& Encoding) override;
  // Index 6: the lone surrogates of Text, escaped as U+FFFD; the URL form
  // itself loses nothing.
  std::int32_t LostCharacters(const std::u16string& Text, const std::u16string& Filtered,
                              std::int32_t Encoding) const override;
};

// The URL form of Text (see above). A surrogate pair is escaped as the four
// bytes of its UTF-8 sequence, a lone surrogate as U+FFFD (%EF%BF%BD).
std::u16string URLEncodeText(const std::u16string& Text);

// Whether B stays unescaped: "!", "#", "$", "&" to ";" (digits, "&'()*+,-./:;"),
// "=", "?" to "Z" (also "@"), "_", "a" to "z" and "~".
bool IsURLSafeByte(std::uint8_t B);

// Makes a TURLEncoder, for the symbol object's registry.
std::unique_ptr<TEncoder> CreateURLEncoder();

}  // namespace korvane
