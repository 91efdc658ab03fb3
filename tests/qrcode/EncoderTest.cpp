/*
 * Checks the encoder both step by step and as a whole: mode choice, the appenders that turn text
 * into bits, termination and padding, version choice and mask choice. The step tests call one
 * encoder method on a bit array and compare bits. The whole-symbol tests go through EncodeText,
 * and some read the data codewords back out of the finished matrix, so a stream passes only if it
 * survived interleaving, placement and masking. The encoder reports broken internal expectations
 * through a flag and text that is too long through an exception, and the tests keep the two apart.
 */
#include "qrcode/Encoder.h"
#include "qrcode/Exceptions.h"
#include "qrcode/MatrixUtil.h"

#include "SymbolReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace korvane {
namespace {

// Turns a table's level number into a correction level; in the cases below 0 is L, 1 is M and 3 is
// H.
constexpr auto Level = &TErrorCorrectionLevel::FromIndex;

// Bits written as a string of 0s and 1s; spaces are for the reader.
TBitArray FromString(const std::string& s) {
  TBitArray bits;
  for (char c : s) {
    // Anything other than a space or '1' becomes a 0 bit, so a typo in an expected string is not
    // caught here.
    if (c != ' ') bits.AppendBit(c == '1');
  }
  return bits;
}

std::string ToString(const TBitArray& bits) {
  std::string s;
  for (std::int32_t i = 0; i < bits.BitCount(); ++i) s += bits.GetBit(i) ? '1' : '0';
  return s;
}

// An incomplete last codeword comes back filled with zero bits: 11 bits give two bytes, the second
// with its low five bits 0.
TByteArray Bytes(const TBitArray& bits) {
  TByteArray out(static_cast<std::size_t>(bits.ByteCount()));
  bits.CopyToBytes(0, out, 0, bits.ByteCount());
  return out;
}

// A data stream: the given bits (terminator and alignment included) followed
// by the pad codewords EC 11 EC 11 ... up to totalBytes.
TByteArray Padded(const std::string& bits, std::size_t totalBytes) {
  TByteArray out = Bytes(FromString(bits));
  // i counts pads, not positions, so the first pad is EC whatever the length of the bits before
  // it. The 40 bits of the empty-text case make 5 codewords, and 14 pads bring them to 19.
  for (std::size_t i = 0; out.size() < totalBytes; ++i) out.push_back(i % 2 == 0 ? 0xEC : 0x11);
  return out;
}

// Outcome of one Encode call. The error flag is copied out because the encoder itself ends with
// EncodeText.
struct Encoded {
  TQRCode Record;
  std::u16string Filtered;
  bool InternalError;
};

Encoded EncodeText(const std::u16string& text, std::int32_t encoding, std::uint8_t level = 0) {
  Encoded e;
  TEncoder encoder;
  encoder.Encode(text, encoding, Level(level), e.Record, e.Filtered);
  e.InternalError = encoder.InternalError();
  return e;
}

// The index is passed by reference and may be changed. Index 0 leaves the choice to the encoder:
// when it picks byte mode it replaces 0 with 3 if the characters go no higher than U+00FF, or with
// 4 otherwise and for empty text. Any other index stays as given, even one the encoder does not
// know, which means byte mode.
TEST(EncoderTest, ChooseMode) {
  const struct {
    const char* Name;
    std::u16string Text;
    std::int32_t Encoding;
    TDataMode Mode;
    std::int32_t EncodingAfter;
  } cases[] = {
      {"digits", u"0123", 0, TDataMode::dmNumeric, 0},
      {"capitals, space, digits", u"ABC 123", 0, TDataMode::dmAlphanumeric, 0},
      {"lower case", u"abc", 0, TDataMode::dmByte, 3},
      {"digits and one letter", u"12a3", 0, TDataMode::dmByte, 3},
      {"beyond U+00FF", u"Aж", 0, TDataMode::dmByte, 4},
      {"empty", u"", 0, TDataMode::dmByte, 4},
      {"forced numeric", u"abc", 1, TDataMode::dmNumeric, 1},
      {"forced alphanumeric", u"123", 2, TDataMode::dmAlphanumeric, 2},
      {"forced byte", u"123", 5, TDataMode::dmByte, 5},
      {"unknown index", u"123", 8, TDataMode::dmByte, 8},
      {"negative index", u"123", -1, TDataMode::dmByte, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TEncoder encoder;
    std::int32_t encoding = c.Encoding;
    EXPECT_EQ(encoder.ChooseMode(c.Text, encoding), c.Mode);
    EXPECT_EQ(encoding, c.EncodingAfter);
  }
}

TEST(EncoderTest, NumericAndAlphanumericAppenders) {
  const struct {
    const char* Digits;
    std::int32_t Bits;
  } numeric[] = {{"1", 4}, {"12", 7}, {"123", 10}, {"1234", 14}};
  // Three digits take 10 bits, and a remainder of two takes 7, of one 4; "1234" is therefore 10 +
  // 4 = 14.
  for (const auto& c : numeric) {
    TBitArray bits;
    const std::string s = c.Digits;
    TEncoder().AppendNumeric(std::u16string(s.begin(), s.end()), bits);
    EXPECT_EQ(bits.BitCount(), c.Bits) << c.Digits;
  }
  TBitArray bits;
  TEncoder encoder;
  // Pairs are packed as first * 45 + second in 11 bits: AC is 10 * 45 + 12 = 462, and "-4" is 41 *
  // 45 + 4 = 1849. The 2 left over takes 6 bits.
  encoder.AppendAlphanumeric(u"AC-42", bits);
  EXPECT_EQ(ToString(bits),
            "00111001110"
            "11100111001"
            "000010");
  EXPECT_FALSE(encoder.InternalError());

  TBitArray stopped;
  // The pair AB (10 * 45 + 11 = 461) is already written when the c is met, so its bits stay and
  // the error flag tells the caller that the stream is incomplete.
  encoder.AppendAlphanumeric(u"ABc", stopped);  // a character outside the set stops it
  EXPECT_EQ(ToString(stopped), "00111001101");
  EXPECT_TRUE(encoder.InternalError());
}

// Indexes 4 and 5 differ only in the leading EF BB BF. A surrogate without its partner is written
// as U+FFFD, which is EF BF BD, and an index without a rule appends nothing.
TEST(EncoderTest, ByteRules) {
  const struct {
    const char* Name;
    std::u16string Text;
    std::int32_t Encoding;
    TByteArray Bytes;
  } cases[] = {
      {"ISO-8859-1", u"\u00C4", 3, {0xC4}},
      {"UTF-8 with byte-order mark", u"A", 4, {0xEF, 0xBB, 0xBF, 0x41}},
      {"UTF-8", u"\u0416", 5, {0xD0, 0x96}},
      {"three-byte UTF-8", u"\u20AC", 5, {0xE2, 0x82, 0xAC}},
      {"surrogate pair", u"\U0001F600", 5, {0xF0, 0x9F, 0x98, 0x80}},
      {"lone surrogate", std::u16string(1, char16_t(0xD800)), 5, {0xEF, 0xBF, 0xBD}},
      {"no rule for the index", u"abc", 6, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitArray bits;
    TEncoder().AppendByteData(c.Text, bits, c.Encoding);
    EXPECT_EQ(Bytes(bits), c.Bytes);
  }
}

TEST(EncoderTest, StreamLayoutTerminatorAndPadCodewords) {
  // Spelled out as UTF-8 bytes so that the expected stream does not depend on the encoder's own
  // conversion. Eleven letters of two bytes each, plus the three of the byte-order mark, give the
  // count of 25.
  const std::string koronavirus_utf8 =
      "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xBE\xD0\xBD\xD0\xB0\xD0\xB2\xD0\xB8\xD1\x80\xD1\x83\xD1\x81";
  TByteArray koronavirus;
  {
    // Mode 0100, count 25, BOM and UTF-8 (212 bits), terminator, seven pads.
    TBitArray expected;
    expected.AppendBits(0b0100, 4);
    expected.AppendBits(25, 8);
    for (std::uint8_t b : {0xEF, 0xBB, 0xBF}) expected.AppendBits(b, 8);
    for (char c : koronavirus_utf8) expected.AppendBits(static_cast<std::uint8_t>(c), 8);
    expected.AppendBits(0, 4);
    // 212 bits and the terminator make 216, or 27 codewords; seven pads fill the 34 data codewords
    // of version 2 at L.
    for (int i = 0; i < 7; ++i) expected.AppendBits(i % 2 == 0 ? 0xEC : 0x11, 8);
    koronavirus = Bytes(expected);
  }
  // clang-format off
  const struct {
    const char* Name;
    std::u16string Text;
    std::int32_t Encoding;
    std::uint8_t Level;
    std::int32_t Version;
    TDataMode Mode;
    // The text as encoded, after characters the mode cannot hold have been dropped; the count
    // field in the stream follows this text, not the input.
    std::u16string Filtered;
    // Left empty for the exactly full symbol, whose stream the loop builds instead. A new case
    // with an empty Stream would be compared with those 34 digits' header too.
    TByteArray Stream;
  } cases[] = {
      {"Cyrillic text", u"Коронавирус", 0, 0, 2, TDataMode::dmByte, u"Коронавирус", koronavirus},
      {"the standard's 01234567 at M", u"01234567", 0, 1, 1, TDataMode::dmNumeric, u"01234567",
       {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11}},
      {"empty text", u"", 0, 0, 1, TDataMode::dmByte, u"",
       Padded("0100 00000011 11101111 10111011 10111111 0000", 19)},
      {"letters dropped from numeric", u"12a3", 1, 0, 1, TDataMode::dmNumeric, u"123",
       Padded("0001 0000000011 0001111011 0000 0000", 19)},
      {"nothing alphanumeric", u"hello", 2, 0, 1, TDataMode::dmAlphanumeric, u"",
       Padded("0010 000000000 0000 0000000", 19)},
      {"no byte rule on the base encoder", u"abc", 7, 0, 1, TDataMode::dmByte, u"", Padded("0100 00000000 0000", 19)},
      {"exactly full: no terminator, no padding", u"0123456789012345678901234567890123", 1, 1, 1,
       TDataMode::dmNumeric, u"0123456789012345678901234567890123",
       {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Encoded e = EncodeText(c.Text, c.Encoding, c.Level);
    EXPECT_EQ(e.Record.FSymbolVersion, c.Version);
    EXPECT_EQ(e.Record.FEncodingMode, c.Mode);
    EXPECT_EQ(e.Filtered, c.Filtered);
    EXPECT_FALSE(e.InternalError);
    // Stops the test here, since the next line dereferences the level.
    ASSERT_TRUE(e.Record.FCorrectionLevel);
    EXPECT_EQ(e.Record.FCorrectionLevel->LevelIndex(), c.Level);
    const TByteArray stream = test::ReadDataCodewords(e.Record);
    if (!c.Stream.empty()) {
      EXPECT_EQ(stream, c.Stream);
    } else {
      // 34 digits at 1-M: 4 + 10 + 11 * 10 + 4 = 128 bits, the whole capacity.
      TBitArray expected;
      expected.AppendBits(0b0001, 4);
      expected.AppendBits(34, 10);
      TEncoder().AppendNumeric(c.Text, expected);
      EXPECT_EQ(stream, Bytes(expected));
    }
  }
}

// Up to four zero bits are added as far as they fit, then zeros up to a byte boundary, then pad
// codewords. From 9 bits with room for 24, the terminator reaches 13, alignment 16, and one pad
// fills the rest.
TEST(EncoderTest, TerminateAndPad) {
  // clang-format off
  const struct {
    const char* Name;
    std::int32_t Bits, Bytes;
    const char* Tail;  // what TerminateAndPad adds
  } cases[] = {
      {"full", 16, 2, ""},
      {"one short", 15, 2, "0"},
      {"three short", 13, 2, "000"},
      {"terminator then alignment", 9, 3, "0000" "000" "11101100"},
      {"alternating pads", 8, 4, "0000" "0000" "11101100" "00010001"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitArray bits;
    // The value is 17 ones, enough for the widest case, so each zero in the result was added by
    // TerminateAndPad.
    bits.AppendBits(0x1FFFF, c.Bits);
    TEncoder encoder;
    encoder.TerminateAndPad(c.Bytes, bits);
    EXPECT_EQ(ToString(bits), std::string(static_cast<std::size_t>(c.Bits), '1') + c.Tail);
    EXPECT_FALSE(encoder.InternalError());
  }
  TBitArray tooLong;
  tooLong.AppendBits(0, 17);
  TEncoder encoder;
  // 17 bits do not fit two bytes: the stream is left as it is, not cut, and the flag is set.
  encoder.TerminateAndPad(2, tooLong);
  EXPECT_EQ(tooLong.BitCount(), 17);
  EXPECT_TRUE(encoder.InternalError());
}

TEST(EncoderTest, VersionChoiceMeasuresTwice) {
  // 272 bytes need 2188 bits with an 8-bit count (version 10 holds 2192), but
  // version 10 counts in 16 bits: 2196 bits, so version 11.
  EXPECT_EQ(EncodeText(std::u16string(272, u'x'), 0).Record.FSymbolVersion, 11);
  // 4 + 16 + 271 * 8 = 2188 bits, within version 10 even with the 16-bit count.
  EXPECT_EQ(EncodeText(std::u16string(271, u'x'), 0).Record.FSymbolVersion, 10);
  EXPECT_EQ(EncodeText(std::u16string(2953, u'x'), 0).Record.FSymbolVersion, 40);
}

// The first three texts are one character over what version 40 holds. The Cyrillic one is shorter
// in characters but takes 1500 * 2 + 3 = 3003 bytes, so the limit applies to encoded bytes.
TEST(EncoderTest, TextThatFitsNoVersionRaises) {
  const struct {
    const char* Name;
    std::u16string Text;
    std::uint8_t Level;
  } cases[] = {
      {"2954 bytes at L", std::u16string(2954, u'x'), 0},
      {"7090 digits at L", std::u16string(7090, u'7'), 0},
      {"1274 bytes at H", std::u16string(1274, u'x'), 3},
      {"long Cyrillic", std::u16string(1500, u'ж'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TEncoder encoder;
    TQRCode record;
    std::u16string filtered;
    try {
      encoder.Encode(c.Text, 0, Level(c.Level), record, filtered);
      ADD_FAILURE() << "no exception";
    } catch (const EQRMatrixTooLarge& e) {
      EXPECT_STREQ(e.what(), "Trying to store too many bytes");
    }
    // After the exception the record still describes no symbol, so a caller cannot mistake it for
    // a result.
    EXPECT_EQ(record.FSymbolVersion, -1);
    EXPECT_EQ(record.FMask, -1);
    EXPECT_FALSE(record.FModules);
    EXPECT_FALSE(record.FCorrectionLevel);
    EXPECT_EQ(filtered, c.Text);  // written before the version was looked for
  }
  // The other side of the limits: one character fewer than the refused texts still fits.
  EXPECT_EQ(EncodeText(std::u16string(7089, u'7'), 0).Record.FSymbolVersion, 40);
  EXPECT_EQ(EncodeText(std::u16string(1273, u'x'), 0, 3).Record.FSymbolVersion, 40);
}

// Rebuilds the symbol under each of the eight masks and looks for the best one independently of
// the encoder's own search.
TEST(EncoderTest, ChosenMaskHasTheLowestPenaltyLowestNumberFirst) {
  for (const std::u16string text : {u"HELLO WORLD", u"Коронавирус", u"https://example.org/?q=1", u"31415926535"}) {
    const Encoded e = EncodeText(text, 0);
    const std::int32_t n = e.Record.FModules->ColumnCount();
    std::int32_t best = -1;
    std::int32_t lowest = INT32_MAX;
    for (std::int32_t mask = 0; mask < 8; ++mask) {
      TByteMatrix m(n, n);
      // Same codewords, other mask: rebuild from the final matrix's data.
      TBitArray finalBits;
      TEncoder encoder;
      const auto version = TVersion::VersionByNumber(e.Record.FSymbolVersion);
      const TECBlocks& blocks = version->ECBlocksFor(*e.Record.FCorrectionLevel);
      TBitArray stream;
      for (std::uint8_t b : test::ReadDataCodewords(e.Record)) stream.AppendBits(b, 8);
      // Only the data codewords were read back; interleaving them again recomputes the EC
      // codewords and restores the full sequence for BuildMatrix.
      encoder.InterleaveBlocks(stream, version->TotalCodewords(), version->TotalCodewords() - blocks.ECCodewordsTotal(),
                               blocks.BlockCount(), finalBits);
      TMatrixUtil().BuildMatrix(finalBits, *e.Record.FCorrectionLevel, e.Record.FSymbolVersion, mask, m);
      // With the encoder's own mask the rebuilt matrix must equal the final one; otherwise the
      // penalties would be measured on a different symbol.
      if (mask == e.Record.FMask) {
        EXPECT_EQ(m.CellRows(), e.Record.FModules->CellRows());
      }
      const std::int32_t p = TEncoder::MaskPenalty(m);
      // The strict comparison keeps the earlier mask on a tie, which is the rule the encoder is
      // held to.
      if (p < lowest) lowest = p, best = mask;
    }
    EXPECT_EQ(e.Record.FMask, best);
  }
}

// Crosses 14 indexes, the extremes of the type among them, with nine texts and four levels. The
// texts include surrogates in the wrong order and the noncharacter U+FFFF.
TEST(EncoderTest, AnyEncodingIndexGivesAConsistentSymbol) {
  // clang-format off
  const std::u16string texts[] = {
      u"", u"0", u"HELLO", u"hello", u"Grüße", u"Коронавирус", u"\U0001F600 emoji",
      std::u16string{char16_t(0xDC00), char16_t(0xD800), u'a'}, std::u16string(3, char16_t(0xFFFF)),
  };
  // clang-format on
  for (const std::int32_t encoding : {INT32_MIN, -7, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 100, INT32_MAX}) {
    for (const auto& text : texts) {
      for (std::uint8_t level = 0; level < 4; ++level) {
        const Encoded e = EncodeText(text, encoding, level);
        // These two checks must hold before the matrix is dereferenced below.
        ASSERT_GE(e.Record.FSymbolVersion, 1);
        ASSERT_TRUE(e.Record.FModules);
        // The side grows by 4 per version, from 21 at version 1 to 177 at version 40.
        EXPECT_EQ(e.Record.FModules->ColumnCount(), 17 + 4 * e.Record.FSymbolVersion);
        EXPECT_GE(e.Record.FMask, 0);
        EXPECT_LE(e.Record.FMask, 7);
        // Dropped characters and indexes without a byte rule count as ordinary input, so the flag
        // stays clear for them.
        EXPECT_FALSE(e.InternalError) << "index " << encoding;
      }
    }
  }
}

}  // namespace
}  // namespace korvane
