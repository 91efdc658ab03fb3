// Every version at every level, in each mode, read back by a real decoder.

#include "qrcode/Encoder.h"
#include "qrcode/Utf8.h"

#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Returns the text only if exactly one symbol was found. Otherwise the count stands in for it, so
// a failed comparison shows whether zbar saw none or several.
std::string Decode(const TQRCode& code, int pixelsPerModule = 3) {
  const TByteMatrix& m = *code.FModules;
  const auto found = test::DecodeWithZbar(test::RenderGrey(
      m.ColumnCount(), [&](int x, int y) { return m.GetCell(x, y) == 1; }, pixelsPerModule));
  return found.size() == 1 ? found[0] : "<" + std::to_string(found.size()) + " symbols>";
}

// Data capacity in bits, before any header: 19 codewords at version 1-L make 152.
std::int32_t DataBits(std::int32_t version, std::uint8_t level) {
  TErrorCorrectionLevel l;
  l.AssignIndex(level);
  const auto v = TVersion::VersionByNumber(version);
  return 8 * (v->TotalCodewords() - v->ECBlocksFor(l).ECCodewordsTotal());
}

// The longest text of the mode that fits the version, so that the encoder
// must choose exactly that version.
std::u16string Fill(TDataMode mode, std::int32_t version, std::uint8_t level) {
  // The mode indicator takes 4 bits, and the width of the character count depends on mode and
  // version. A numeric text at version 1-L has 152 - 4 - 10 = 138 bits left.
  const std::int32_t room = DataBits(version, level) - 4 - CharacterCountBits(mode, version);
  std::int32_t n = 0;
  switch (mode) {
    // Three digits take 10 bits, a remaining pair 7 and a single digit 4. With 138 bits, 13 groups
    // give 39 digits and the 8 bits left hold two more, 41 in all.
    case TDataMode::dmNumeric: n = room / 10 * 3 + (room % 10 >= 7 ? 2 : room % 10 >= 4 ? 1 : 0); break;
    // Two characters take 11 bits and an odd last one 6.
    case TDataMode::dmAlphanumeric: n = room / 11 * 2 + (room % 11 >= 6 ? 1 : 0); break;
    default: n = room / 8; break;
  }
  static const std::u16string numeric = u"0123456789";
  static const std::u16string alphanumeric = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  // Each character is within ISO-8859-1 and so takes one byte, which the division by 8 relies on.
  // The accented letters keep the test from being ASCII only.
  static const std::u16string bytes = u"Korvane, the QR Code generator: caf\u00e9 \u00fcber \u00bd!";
  const std::u16string& alphabet = mode == TDataMode::dmNumeric        ? numeric
                                   : mode == TDataMode::dmAlphanumeric ? alphanumeric
                                                                       : bytes;
  std::u16string text;
  // The step of 7 shares no factor with the alphabet lengths 10, 45 and 44, so the whole alphabet
  // is used before it repeats.
  for (std::int32_t i = 0; i < n; ++i) text += alphabet[static_cast<std::size_t>(i * 7 + version) % alphabet.size()];
  return text;
}

class ZbarRoundTripTest : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(ZbarRoundTripTest, EveryVersionDecodesBackToTheText) {
  const std::uint8_t level = GetParam();
  const TDataMode modes[] = {TDataMode::dmNumeric, TDataMode::dmAlphanumeric, TDataMode::dmByte};
  for (std::int32_t version = 1; version <= 40; ++version) {
    // Each version in one mode, the mode turning with the version and level.
    const TDataMode mode = modes[static_cast<std::size_t>(version + level) % 3];
    const std::u16string text = Fill(mode, version, level);
    SCOPED_TRACE("version " + std::to_string(version) + ", mode " + std::to_string(Ord(mode)));
    TErrorCorrectionLevel l;
    l.AssignIndex(level);
    TEncoder encoder;
    TQRCode code;
    std::u16string filtered;
    encoder.Encode(text, 0, l, code, filtered);
    // Checked before decoding, since a text that lands in another version or mode would still read
    // back and hide the gap in coverage.
    ASSERT_EQ(code.FSymbolVersion, version);
    ASSERT_EQ(code.FEncodingMode, mode);
    std::string expected;
    for (char16_t c : text) expected += static_cast<char>(c);  // numeric, alphanumeric, ISO-8859-1
    EXPECT_EQ(Decode(code), expected);
    EXPECT_FALSE(encoder.InternalError());
  }
}

// The suffix turns the index into the level's letter, so a failing test names its level.
INSTANTIATE_TEST_SUITE_P(AllLevels, ZbarRoundTripTest, ::testing::Values(0, 1, 2, 3),
                         [](const auto& param) { return std::string(1, "LMQH"[param.param]); });

TEST(ZbarRoundTripTest, UnicodeTextsCarryTheirUTF8) {
  const struct {
    const char* Name;
    std::u16string Text;
    std::int32_t Encoding;
    // The bytes the decoder should return, including the byte-order mark EF BB BF where one is
    // expected: encodings 0 and 4 have it in these rows, 5 does not. The long row is 3 + 1200 + 3
    // = 1206 bytes.
    std::string Bytes;
  } cases[] = {
      {"Cyrillic, automatic", u"Коронавирус", 0, "\xEF\xBB\xBF" + ToUtf8(u"Коронавирус")},
      {"emoji, UTF-8", u"Привет \U0001F600!", 5, ToUtf8(u"Привет \U0001F600!")},
      {"emoji, with byte-order mark", u"\U0001F680 go", 4, "\xEF\xBB\xBF\xF0\x9F\x9A\x80 go"},
      {"long mixed", std::u16string(600, u'ж') + u"abc", 0,
       "\xEF\xBB\xBF" + ToUtf8(std::u16string(600, u'ж') + u"abc")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TErrorCorrectionLevel l;
    l.AssignIndex(0);
    TQRCode code;
    std::u16string filtered;
    TEncoder().Encode(c.Text, c.Encoding, l, code, filtered);
    EXPECT_EQ(Decode(code), c.Bytes);
  }
}

}  // namespace
}  // namespace korvane
