// The URL encoder: the safe byte set, the escaping, the segment it writes
// for index 6 and its pass-through of every other index.

#include "EncoderTestSupport.h"

#include "qrcode/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Walks the whole byte range, so an extra safe byte fails as surely as a missing one. The plus
// sign is on the list although URLEncodeText writes it as %2B after the prefix: the predicate
// alone does not settle what is escaped.
TEST(URLEncoderTest, SafeBytesAreExactlyTheListedOnes) {
  const std::string safe = "!#$&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
  for (int b = 0; b < 256; ++b) {
    // The list is ASCII, so bytes from 0x80 up count as unlisted. Byte 0 is unlisted too: the
    // string does not contain its terminator, and find returns npos.
    const bool listed = b < 0x80 && safe.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(IsURLSafeByte(static_cast<std::uint8_t>(b)), listed) << "byte 0x" << std::hex << b;
  }
  EXPECT_EQ(HexDigits, u"0123456789ABCDEF");
}

TEST(URLEncoderTest, EscapesAfterTheSchemeSeparator) {
  const struct {
    const char* Name;
    std::u16string Text;
    std::u16string Escaped;
  } cases[] = {
      {"space after ://", u"x://a b", u"x://a+b"},
      {"percent sign", u"50% off", u"50%25+off"},
      {"brackets", u"[1]", u"%5B1%5D"},
      {"prefix keeps its space", u"a b://c d", u"a b://c+d"},
      {"prefix stays Cyrillic", u"абв://где", u"абв://%D0%B3%D0%B4%D0%B5"},
      {"separator alone", u"://", u"://"},
      {"empty", u"", u""},
      {"no separator: : and / stay", u"mailto:a b/c", u"mailto:a+b/c"},
      {"only the first :// splits", u"x y://a://b c", u"x y://a://b+c"},
      {"unsafe ASCII", u"\"<>\\^`{|}", u"%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"controls and DEL", u"a\tb\nc\x7F", u"a%09b%0Ac%7F"},
      {"safe punctuation but +", u"!#$&'()*,-./:;=?@_~", u"!#$&'()*,-./:;=?@_~"},
      // The text's own plus sign is escaped, so that it does not read back
      // as a space; a prefix keeps it.
      {"plus sign", u"a+b", u"a%2Bb"},
      {"plus sign and space differ", u"a+b c", u"a%2Bb+c"},
      {"plus signs after ://", u"x+y://1+1=2", u"x+y://1%2B1=2"},
      {"Latin-1 as UTF-8", u"é", u"%C3%A9"},
      {"emoji is one four-byte sequence", u"a\U0001F600", u"a%F0%9F%98%80"},
      {"lone high surrogate", std::u16string{u'a', 0xD83D, u'b'}, u"a%EF%BF%BDb"},
      {"reversed pair", std::u16string{0xDE00, 0xD83D}, u"%EF%BF%BD%EF%BF%BD"},
      {"prefix keeps an emoji", u"\U0001F600://\U0001F600", u"\U0001F600://%F0%9F%98%80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(URLEncodeText(c.Text), c.Escaped);
  }
}

// Escaped is the filtered text in UTF-16, Bytes the same text as the segment carries it, in UTF-8.
// They differ in form where a prefix keeps its Cyrillic: "яя" is two characters but four bytes.
TEST(URLEncoderTest, Index6WritesTheURLFormAsBytes) {
  const struct {
    const char* Name;
    std::u16string Text;
    std::u16string Escaped;
    std::string Bytes;
  } cases[] = {
      {"ASCII result", u"x://a b ж", u"x://a+b+%D0%B6", "x://a+b+%D0%B6"},
      {"Cyrillic prefix as UTF-8", u"яя://", u"яя://", "\xD1\x8F\xD1\x8F://"},
      {"empty: count 0, no data", u"", u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TURLEncoder encoder;
    const test::TEncoded e = test::EncodeWith(encoder, c.Text, 6);
    EXPECT_EQ(e.Filtered, c.Escaped);
    EXPECT_EQ(e.Record.FEncodingMode, TDataMode::dmByte);
    // The expected stream is built for 19 data codewords, the capacity of version 1 at level L, so
    // another version must stop the case before the comparison.
    ASSERT_EQ(e.Record.FSymbolVersion, 1);
    const TByteArray bytes(c.Bytes.begin(), c.Bytes.end());
    EXPECT_EQ(test::ReadDataCodewords(e.Record), test::ByteSegmentStream(bytes, 19));
    EXPECT_FALSE(e.InternalError);
  }
}

// Runs the same conversion through encoder lookup, symbol construction and decoding.
TEST(URLEncoderTest, RegisteredSymbolDecodesToTheURLForm) {
  TQuillexQRCode symbol;
  RegisterTextEncoders(symbol);
  const std::u16string url = u"https://пример.рф/поиск?q=кот \U0001F431&lang=ru";
  const std::string escaped =
      "https://%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84/"
      "%D0%BF%D0%BE%D0%B8%D1%81%D0%BA?q=%D0%BA%D0%BE%D1%82+%F0%9F%90%B1&lang=ru";
  // The payload and the filtered text must both be the escaped form, so what the symbol object
  // reports is what a reader gets.
  EXPECT_EQ(test::EncodeAndDecode(symbol, url, 6), escaped);
  EXPECT_EQ(ToUtf8(symbol.FilteredText()), escaped);

  // A reader tells "a+b" from "a b".
  EXPECT_EQ(test::EncodeAndDecode(symbol, u"a+b", 6), "a%2Bb");
  EXPECT_EQ(test::EncodeAndDecode(symbol, u"a b", 6), "a+b");

  // Index 5 has no encoder registered: the base writes the emoji as the
  // four bytes of its UTF-8 sequence.
  EXPECT_EQ(test::EncodeAndDecode(symbol, u"\U0001F431", 5), "\xF0\x9F\x90\xB1");
}

}  // namespace
}  // namespace korvane
