// Texts of any length: every appender, the base encoder's and the text
// encoders', takes data up to the most that version 40 at level L holds and
// refuses one bit more with EQRMatrixTooLarge, leaving the bits as they were;
// far longer texts are refused the same way, and the pipeline raises the
// same error for them. The limit itself is checked against the version table.

#include "encoders/URLEncoder.h"
#include "encoders/Win1251Encoder.h"
#include "qrcode/Encoder.h"
#include "qrcode/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace korvane {
namespace {

TEST(DataLimitTest, LimitIsWhatVersion40HoldsAtLevelL) {
  const auto level = TErrorCorrectionLevel::FromIndex(0);
  const auto v40 = TVersion::VersionByNumber(40);
  EXPECT_EQ(TEncoder::kMaxDataBits, 8 * (v40->TotalCodewords() - v40->ECBlocksFor(level).ECCodewordsTotal()));
  // No version at any level holds more.
  for (std::int32_t n = 1; n <= 40; ++n) {
    const auto v = TVersion::VersionByNumber(n);
    for (std::uint8_t l = 0; l < 4; ++l) {
      const auto data = v->TotalCodewords() - v->ECBlocksFor(TErrorCorrectionLevel::FromIndex(l)).ECCodewordsTotal();
      EXPECT_LE(8 * data, TEncoder::kMaxDataBits) << "version " << n << ", level " << int(l);
    }
  }
}

std::u16string Repeated(const std::u16string& Unit, std::size_t Times) {
  std::u16string text;
  text.reserve(Unit.size() * Times);
  for (std::size_t i = 0; i < Times; ++i) text += Unit;
  return text;
}

TEST(DataLimitTest, AppendersTakeTheLargestSymbolsDataAndRefuseMore) {
  using TMake = std::function<std::unique_ptr<TEncoder>()>;
  const TMake base = [] { return std::make_unique<TEncoder>(); };
  const TMake win1251 = [] { return std::make_unique<TWin1251Encoder>(); };
  const TMake url = [] { return std::make_unique<TURLEncoder>(); };
  const struct {
    const char* Name;
    TMake Make;
    TDataMode Mode;
    std::int32_t Encoding;
    std::u16string Unit;  // repeated Fits times fills at most kMaxDataBits
    std::size_t Fits;
    std::int32_t Bits;  // the bits Fits units give
  } cases[] = {
      {"numeric", base, TDataMode::dmNumeric, 1, u"7", 7094, 23647},            // 2364 x 10 + 7
      {"alphanumeric", base, TDataMode::dmAlphanumeric, 2, u"A", 4299, 23645},  // 2149 x 11 + 6
      {"ISO-8859-1", base, TDataMode::dmByte, 3, u"x", 2956, 23648},
      {"UTF-8 with byte-order mark", base, TDataMode::dmByte, 4, u"x", 2953, 23648},
      {"UTF-8, two bytes a letter", base, TDataMode::dmByte, 5, u"ж", 1478, 23648},
      {"UTF-8, four bytes a pair", base, TDataMode::dmByte, 5, u"😀", 739, 23648},
      {"Windows-1251", win1251, TDataMode::dmByte, kWin1251Encoding, u"ж", 2956, 23648},
      {"Windows-1251, a pair is one byte", win1251, TDataMode::dmByte, kWin1251Encoding, u"😀", 2956, 23648},
      {"URL form", url, TDataMode::dmByte, kURLEncoding, u"%", 2956, 23648},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      TBitArray bits;
      c.Make()->AppendData(Repeated(c.Unit, c.Fits), c.Mode, bits, c.Encoding);
      EXPECT_EQ(bits.BitCount(), c.Bits);
    }
    // One unit more, and far more: the array is left as it was.
    for (std::size_t times : {c.Fits + 1, std::size_t{500'000}}) {
      SCOPED_TRACE(times);
      TBitArray bits;
      bits.AppendBits(0b101, 3);
      EXPECT_THROW(c.Make()->AppendData(Repeated(c.Unit, times), c.Mode, bits, c.Encoding), EQRMatrixTooLarge);
      EXPECT_EQ(bits.BitCount(), 3);
      EXPECT_EQ(bits.GetBit(0) + 2 * bits.GetBit(1) + 4 * bits.GetBit(2), 5);
    }
  }
}

TEST(DataLimitTest, EncodeRefusesAHugeTextAtEveryIndex) {
  const std::u16string huge = Repeated(u"Жж7A", 300'000);  // 1.2 million code units
  for (std::int32_t encoding = 0; encoding <= 7; ++encoding) {
    SCOPED_TRACE(encoding);
    std::unique_ptr<TEncoder> encoder;
    if (encoding == kWin1251Encoding) {
      encoder = std::make_unique<TWin1251Encoder>();
    } else if (encoding == kURLEncoding) {
      encoder = std::make_unique<TURLEncoder>();
    } else {
      encoder = std::make_unique<TEncoder>();
    }
    // Indices 1 and 2 keep only the digits or the capitals and digits: still
    // far more than a symbol holds.
    TQRCode record;
    std::u16string filtered;
    EXPECT_THROW(encoder->Encode(huge, encoding, TErrorCorrectionLevel::FromIndex(0), record, filtered),
                 EQRMatrixTooLarge);
    EXPECT_FALSE(record.FModules);
    EXPECT_FALSE(encoder->InternalError());
  }
}

}  // namespace
}  // namespace korvane
