// UTF-8: the strict decoder that reads korvane-cli's text, and its agreement
// with the encoder.

#include "qrcode/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Each row sits where the length of the encoding changes: U+007F ends one byte, U+07FF two, U+FFFF
// three. Two rows hug the gap D800 to DFFF, which has no valid UTF-8 form.
TEST(FromUtf8Test, DecodesEveryFormAtItsBounds) {
  const struct {
    const char* Name;
    // The row with a NUL gives its length, because a plain literal would end the string at the
    // NUL.
    std::string Bytes;
    std::u16string Text;
  } cases[] = {
      {"empty", "", u""},
      {"ASCII with NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"two bytes, lowest", "\xC2\x80", u"\u0080"},
      {"two bytes, highest", "\xDF\xBF", u"\u07FF"},
      {"three bytes, lowest", "\xE0\xA0\x80", u"\u0800"},
      {"just below the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
      {"just above the surrogates", "\xEE\x80\x80", u"\uE000"},
      {"three bytes, highest", "\xEF\xBF\xBF", u"\uFFFF"},
      {"four bytes, lowest", "\xF0\x90\x80\x80", u"\U00010000"},
      {"four bytes, highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"mixed", "Привет, \xF0\x9F\x98\x80!", u"Привет, \U0001F600!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The target starts out filled, so a decoder that appends instead of replacing fails, even on
    // the empty row.
    std::u16string text = u"previous content";
    ASSERT_TRUE(FromUtf8(c.Bytes, text));
    EXPECT_EQ(text, c.Text);
  }
}

TEST(FromUtf8Test, RefusesInvalidSequencesAndSaysWhere) {
  // clang-format off
  const struct {
    const char* Name;
    // The literal "\xC3" "A" is split because a hex escape takes in as many hex digits as follow,
    // and A is one.
    std::string Bytes;
    // Index of the first byte of the bad sequence, not of the byte that breaks it: E2 82 28 goes
    // wrong at its third byte but reports 0. In the last row the valid D0 96 takes two bytes, so
    // the answer is 2.
    std::size_t Offset;
  } cases[] = {
      {"lone continuation byte", "\x80", 0},
      {"continuation byte after ASCII", "ab\xBF", 2},
      {"overlong NUL", "\xC0\x80", 0},
      {"overlong two-byte form", "\xC1\xBF", 0},
      {"overlong three-byte form", "\xE0\x9F\xBF", 0},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", 0},
      {"high surrogate", "\xED\xA0\x80", 0},
      {"low surrogate", "x\xED\xBF\xBF", 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"lead byte F5", "\xF5\x80\x80\x80", 0},
      {"byte FE", "\xFE", 0},
      {"byte FF", "ok\xFF", 2},
      {"cut short at the end, two bytes", "\xC3", 0},
      {"cut short at the end, four bytes", "ab\xF0\x9F\x98", 2},
      {"ASCII where a continuation belongs", "\xC3" "A", 0},
      {"bad third byte", "\xE2\x82\x28", 0},
      {"valid, then a bad sequence", "\xD0\x96\xE2\x28\xA1", 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::u16string text;
    // No row expects 12345, so a call that fails without writing the offset is noticed.
    std::size_t offset = 12345;
    EXPECT_FALSE(FromUtf8(c.Bytes, text, &offset));
    EXPECT_EQ(offset, c.Offset);
    // What came before the bad sequence was decoded; without the offset
    // pointer the answer is the same.
    std::u16string before;
    ASSERT_TRUE(FromUtf8(std::string_view(c.Bytes).substr(0, c.Offset), before));
    EXPECT_EQ(text, before);
    EXPECT_FALSE(FromUtf8(c.Bytes, text));
  }
}

TEST(FromUtf8Test, TakesBackWhatToUtf8WritesForEveryCharacter) {
  // Every scalar value of the Basic Multilingual Plane and a spread of the
  // supplementary planes, each between two ASCII characters.
  for (char32_t cp = 0; cp <= 0x10FFFF; cp = cp < 0x10000 ? cp + 1 : cp + 0x3F1) {
    // Surrogates are not scalar values and cannot stand alone in UTF-8.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::u16string text = u"<";
    if (cp < 0x10000) {
      text += static_cast<char16_t>(cp);
    } else {
      // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten,
      // 0x200, give DE00.
      text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    // The closing character shows whether the decoder took a byte too many or too few for the one
    // before it.
    text += u">";
    std::u16string back;
    // An assertion stops at the first bad character instead of reporting thousands of them.
    ASSERT_TRUE(FromUtf8(ToUtf8(text), back)) << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_EQ(back, text) << std::hex << static_cast<std::uint32_t>(cp);
  }
}

TEST(Utf8Test, SurrogatePairsAreAHighThenALowSurrogate) {
  const struct {
    const char* Name;
    std::u16string Text;
    // The index may be that of the last unit or equal to the size, so the function has to check
    // the length before it reads either half.
    std::size_t Index;
    bool Pair;
  } cases[] = {
      {"lowest pair", {0xD800, 0xDC00}, 0, true},
      {"highest pair", {0xDBFF, 0xDFFF}, 0, true},
      {"pair after a letter", {u'a', 0xD83D, 0xDE00}, 1, true},
      {"the low half of a pair", {0xD83D, 0xDE00}, 1, false},
      {"reversed", {0xDE00, 0xD83D}, 0, false},
      {"high surrogate at the end", {u'a', 0xD83D}, 1, false},
      {"two high surrogates", {0xD83D, 0xD83D}, 0, false},
      {"below the high surrogates", {0xD7FF, 0xDC00}, 0, false},
      {"above the low surrogates", {0xD800, 0xE000}, 0, false},
      {"past the end", {0xD800, 0xDC00}, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSurrogatePairAt(c.Text, c.Index), c.Pair) << c.Name;
}

}  // namespace
}  // namespace korvane
