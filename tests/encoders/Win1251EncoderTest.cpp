// The Windows-1251 encoder: its character set, its conversion, the segment
// it writes for index 7 and its pass-through of every other index.

#include "EncoderTestSupport.h"

#include "qrcode/Utf8.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <memory>
#include <string>
#include <vector>

namespace korvane {
namespace {

// AppendWin1251 adds to the array it is given, so each call starts from an empty one and returns
// the bytes of this text alone.
TByteArray Win1251(const std::u16string& text) {
  TByteArray bytes;
  AppendWin1251(text, bytes);
  return bytes;
}

// Takes the length from the string, not from a terminator: an expected value with a zero byte must
// be built with an explicit length, as the ASCII row does.
TByteArray Bytes(const std::string& s) { return TByteArray(s.begin(), s.end()); }

TEST(Win1251EncoderTest, CharacterSetIsExactlyTheCodePageAboveLatin1) {
  // The code page's repertoire above U+00FF, written out range by range.
  const std::vector<std::pair<char16_t, char16_t>> ranges = {
      {0x0401, 0x040C}, {0x040E, 0x044F}, {0x0451, 0x045C}, {0x045E, 0x045F}, {0x0490, 0x0491},
      {0x2013, 0x2014}, {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026},
      {0x2030, 0x2030}, {0x2039, 0x203A}, {0x20AC, 0x20AC}, {0x2116, 0x2116}, {0x2122, 0x2122},
  };
  // Reads the hand-written ranges as inclusive at both ends, so a single character is a pair of
  // equal values.
  auto listed = [&](char16_t c) {
    for (const auto& [first, last] : ranges) {
      if (c >= first && c <= last) return true;
    }
    return false;
  };
  int count = 0;
  // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
  // the loop would not end.
  for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
    const auto c = static_cast<char16_t>(u);
    ASSERT_EQ(IsWin1251Char(c), listed(c)) << "U+" << std::hex << u;
    count += IsWin1251Char(c) ? 1 : 0;
  }
  // Guards the range list itself as well: 94 Cyrillic characters, 12 from U+2013 to U+2026 and 6
  // after them make 112.
  EXPECT_EQ(count, 112);
  // The gaps in the Cyrillic block, and Latin-1 characters the page holds.
  for (char16_t c : {u'\u040D', u'\u0450', u'\u045D', u'\u00A0', u'\u00A9', u'\u00FF'}) {
    // U+00A0 and U+00A9 do convert, to bytes A0 and A9, yet the predicate denies them: it answers
    // just for characters above U+00FF, and Latin-1 is decided in the conversion.
    EXPECT_FALSE(IsWin1251Char(c)) << "U+" << std::hex << static_cast<int>(c);
  }
}

// Expected bytes are written as hex escapes so that they do not depend on the conversion under
// test. The letters А to я run in one block: U+0410 gives C0 and U+044F gives FF, while Ё and ё
// lie outside it.
TEST(Win1251EncoderTest, ConvertsToTheCodePageBytes) {
  const struct {
    const char* Name;
    std::u16string Text;
    std::string Bytes;
  } cases[] = {
      {"Привет", u"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"first and last letters", u"АяЯа", "\xC0\xFF\xDF\xE0"},
      {"Ё and ё", u"Ёё", "\xA8\xB8"},
      {"numero sign", u"№", "\xB9"},
      {"euro sign", u"€", "\x88"},
      {"Ukrainian and Belarusian", u"ҐґЇїІіЄєЎў", "\xA5\xB4\xAF\xBF\xB2\xB3\xAA\xBA\xA1\xA2"},
      {"Serbian and Macedonian", u"ЂђЉљЊњЋћЌќЏџЃѓЅѕЈј",
       "\x80\x90\x8A\x9A\x8C\x9C\x8E\x9E\x8D\x9D\x8F\x9F\x81\x83\xBD\xBE\xA3\xBC"},
      {"punctuation", u"–—‘’‚“”„†‡•…‰‹›™", "\x96\x97\x91\x92\x82\x93\x94\x84\x86\x87\x95\x85\x89\x8B\x9B\x99"},
      {"Latin-1 the page holds", u"\u00A0¤¦§©«¬\u00AD®°±µ¶·»",
       "\xA0\xA4\xA6\xA7\xA9\xAB\xAC\xAD\xAE\xB0\xB1\xB5\xB6\xB7\xBB"},
      {"ASCII", std::u16string(u"\0 ~A?", 5), std::string("\0 ~A?", 5)},
      {"empty", u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Win1251(c.Text), Bytes(c.Bytes));
  }
}

// AppendWin1251 gives one "?" per character, not per UTF-16 unit: a valid surrogate pair becomes
// one, two surrogates in the wrong order become two. FilterText differs, as it drops characters
// above U+00FF before they get here.
TEST(Win1251EncoderTest, CharactersTheCodePageLacksBecomeQuestionMarks) {
  const struct {
    const char* Name;
    std::u16string Text;
    std::string Bytes;
  } cases[] = {
      {"Latin-1 letters", u"éÄÿ", "???"},
      {"C1 controls, also U+0098 at the page's unassigned byte", u"\u0080\u0098\u009F", "???"},
      {"Cyrillic outside the page", u"ЍѐѝӀ", "????"},
      {"CJK", u"日本", "??"},
      {"emoji is one character", u"a\U0001F600b", "a?b"},
      {"lone surrogates", std::u16string{u'x', 0xD83D, u'y', 0xDE00}, "x?y?"},
      {"reversed pair", std::u16string{0xDE00, 0xD83D}, "??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Win1251(c.Text), Bytes(c.Bytes));
  }
}

// glibc's own CP1251 table, consulted only here, as an independent reading
// of the published code page.
TEST(Win1251EncoderTest, AgreesWithTheSystemCodePageTable) {
  // UTF-16LE names the byte order, so no byte-order mark is expected and the low byte has to come
  // first in the input.
  const iconv_t cd = iconv_open("CP1251", "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1251 converter on this system";
  // Closes the converter on every way out, including the return that a failed ASSERT makes. The
  // skip above returns first, so the failure value is not passed to iconv_close.
  std::unique_ptr<void, int (*)(iconv_t)> closer(cd, &iconv_close);
  for (std::uint32_t u = 1; u <= 0xFFFF; ++u) {
    // A surrogate alone is not valid UTF-16, so iconv has no answer to compare with; the lone
    // surrogate rows above cover them.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    // Null buffers put the converter back in its initial state, so a character it refused cannot
    // affect the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A character counts as mapped if iconv reports no error and writes exactly one byte. The
    // output buffer has room for more, so a longer result is seen as such.
    const bool mapped =
        iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && outPtr - out == 1;
    const auto c = static_cast<char16_t>(u);
    const TByteArray ours = Win1251(std::u16string(1, c));
    ASSERT_EQ(ours.size(), 1u);
    if (mapped) {
      ASSERT_EQ(ours[0], static_cast<std::uint8_t>(out[0])) << "U+" << std::hex << u;
    } else {
      ASSERT_EQ(ours[0], '?') << "U+" << std::hex << u;
    }
    // "A" is mapped but not above U+00FF, so the predicate must say no; "Ж" is both, so it must
    // say yes.
    ASSERT_EQ(IsWin1251Char(c), mapped && u > 0xFF) << "U+" << std::hex << u;
    // And back: each byte stands for the character that gives it.
    if (mapped) {
      ASSERT_EQ(Win1251Character(static_cast<std::uint8_t>(out[0])), c) << "U+" << std::hex << u;
    }
  }
  // Byte 0x98 has no character in the code page, and zero is the answer for that. The loop above
  // cannot show it, since no mapped character yields this byte.
  EXPECT_EQ(Win1251Character(0x98), u'\0');
}

// The text result is what the symbol holds: Latin-1 that the code page
// lacks as its "?", what lies above U+00FF outside it left out.
TEST(Win1251EncoderTest, FilterKeepsTheCodePageAndShowsTheQuestionMarks) {
  // The output starts with old content, so the test fails if FilterText appends instead of
  // replacing.
  TWin1251Encoder encoder;
  std::u16string filtered = u"left over";
  encoder.FilterText(u"ПрЍиé\u0080\U0001F600€ѐ日©", TDataMode::dmByte, 7, filtered);
  EXPECT_EQ(filtered, u"При??€©");
  // Four characters are dropped (Ѝ, the emoji, ѐ, 日) and two replaced (é, U+0080), which makes 6;
  // the emoji counts once despite its two UTF-16 units.
  EXPECT_EQ(encoder.LostCharacters(u"ПрЍиé\u0080\U0001F600€ѐ日©", filtered, 7), 6);
}

// Here the filter runs before the conversion, so "Ѝ€" becomes the single byte 88, not a "?"
// followed by it. Digits must not switch to numeric mode.
TEST(Win1251EncoderTest, Index7WritesOneByteSegmentOfCodePageBytes) {
  const struct {
    const char* Name;
    std::u16string Text;
    std::u16string Filtered;
    std::string Bytes;
  } cases[] = {
      {"Привет: count 6", u"Привет", u"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"Ѝ dropped, € kept", u"Ѝ€", u"€", "\x88"},
      {"é written as ?", u"café", u"caf?", "caf?"},
      {"digits stay bytes", u"0123", u"0123", "0123"},
      {"empty: count 0, no data", u"", u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWin1251Encoder encoder;
    const test::TEncoded e = test::EncodeWith(encoder, c.Text, 7);
    EXPECT_EQ(e.Filtered, c.Filtered);
    EXPECT_EQ(e.Record.FEncodingMode, TDataMode::dmByte);
    // The 19 data codewords expected below are those of version 1 at level L, so the version is
    // settled first.
    ASSERT_EQ(e.Record.FSymbolVersion, 1);
    EXPECT_EQ(test::ReadDataCodewords(e.Record), test::ByteSegmentStream(Bytes(c.Bytes), 19));
    EXPECT_FALSE(e.InternalError);
  }
}

TEST(Win1251EncoderTest, RegisteredSymbolDecodesToTheCodePageBytes) {
  TQuillexQRCode symbol;
  RegisterTextEncoders(symbol);
  // The literal is split before "5" because a hex escape takes in every hex digit that follows:
  // "\xB95" would be one escape.
  EXPECT_EQ(test::EncodeAndDecode(symbol, u"Привет, Ёжик №5 — €!", 7),
            "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6\xE8\xEA \xB9"
            "5 \x97 \x88!");
  EXPECT_EQ(symbol.FilteredText(), u"Привет, Ёжик №5 — €!");

  // A text long enough for a 16-bit count field (version 10 and up).
  std::u16string pangram;
  std::string expected;
  // The sentence has 58 characters, so twelve copies make 696 bytes, well over the 230 that
  // version 9 holds at level L.
  for (int i = 0; i < 12; ++i) {
    pangram += u"Съешь же ещё этих мягких французских булок, да выпей чаю. ";
    expected +=
        "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
        "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA, \xE4\xE0 "
        "\xE2\xFB\xEF\xE5\xE9 \xF7\xE0\xFE. ";
  }
  EXPECT_EQ(test::EncodeAndDecode(symbol, pangram, 7), expected);
}

}  // namespace
}  // namespace korvane
