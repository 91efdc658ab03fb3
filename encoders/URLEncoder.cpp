#include "URLEncoder.h"

#include "qrcode/Types.h"
#include "qrcode/Utf8.h"

#include <algorithm>

namespace korvane {

bool IsURLSafeByte(std::uint8_t B) {
  return B == '!' || B == '#' || B == '$' || (B >= '&' && B <= ';') || B == '=' || (B >= '?' && B <= 'Z') || B == '_' ||
         (B >= 'a' && B <= 'z') || B == '~';
}

std::u16string URLEncodeText(const std::u16string& Text) {
  // The prefix runs up to and including the colon of the first "://".
  const std::size_t separator = Text.find(u"://");
  const std::size_t prefixLength = separator == std::u16string::npos ? 0 : separator + 1;

  std::u16string result = Text.substr(0, prefixLength);
  TByteArray rest;
  AppendUtf8(Text.substr(prefixLength), rest);
  result.reserve(result.size() + 3 * rest.size());
  for (std::uint8_t b : rest) {
    // A plus sign of the text is escaped: unescaped it would read back as
    // the space it stands for in this form.
    if (IsURLSafeByte(b) && b != '+') {
      result.push_back(b);
    } else if (b == ' ') {
      result.push_back(u'+');
    } else {
      result.push_back(u'%');
      result.push_back(HexDigits[b / 16]);
      result.push_back(HexDigits[b % 16]);
    }
  }
  return result;
}

void TURLEncoder::FilterText(const std::u16string& Text, TDataMode Mode, std::int32_t Encoding,
                             std::u16string& Filtered) {
  if (Encoding != kURLEncoding) {
    TEncoder::FilterText(Text, Mode, Encoding, Filtered);
    return;
  }
  Filtered = URLEncodeText(Text);
}

void TURLEncoder::AppendData(const std::u16string& Text, TDataMode Mode, TBitArray& Bits, std::int32_t Encoding) {
  if (Encoding != kURLEncoding) {
    TEncoder::AppendData(Text, Mode, Bits, Encoding);
    return;
  }
  // Text is the URL form, ASCII but for a prefix kept as typed.
  // One byte a code unit at least.
  CheckDataRoom(Bits, 8 * std::min<std::uint64_t>(Text.size(), kMaxDataBits + 1));
  TByteArray bytes;
  AppendUtf8(Text, bytes);
  AppendBytes(bytes, Bits);
}

void TURLEncoder::GroupText(std::u16string& Text, std::int32_t& Encoding) {
  if (Encoding != kURLEncoding) {
    TEncoder::GroupText(Text, Encoding);
    return;
  }
  Text = URLEncodeText(Text);
  Encoding = 5;
}

std::int32_t TURLEncoder::LostCharacters(const std::u16string& Text, const std::u16string& Filtered,
                                         std::int32_t Encoding) const {
  if (Encoding != kURLEncoding) return TEncoder::LostCharacters(Text, Filtered, Encoding);
  return static_cast<std::int32_t>(std::min<std::size_t>(LoneSurrogateCount(Text), INT32_MAX));
}

std::unique_ptr<TEncoder> CreateURLEncoder() { return std::make_unique<TURLEncoder>(); }

}  // namespace korvane
