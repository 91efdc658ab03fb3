// The encoder library as other programs link it (the shared
// libkorvane-qrcode): the UTF-8 entry point korvane::qr::Encode gives
// symbols that zbar reads back, the same grid as the symbol object, and
// clear errors for what it cannot encode.

#include "qrcode/qr.h"

#include "encoders/TextEncoders.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"

#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {
namespace {

using qr::ErrorCorrection;

std::vector<std::string> Decode(const qr::Symbol& Symbol) {
  return test::DecodeWithZbar(test::RenderGrey(Symbol.Size(), [&](int x, int y) { return Symbol.IsDark(y, x); }));
}

struct TRoundTrip {
  const char* Name;
  std::string Text;
  qr::Options Options;
  std::string Payload;  // the bytes zbar reads out of the symbol
};

TEST(QrEncode, ZbarReadsBackTheEncodedBytes) {
  const std::string cyrillic = "Привет, мир";
  const std::string bom = "\xEF\xBB\xBF";
  // clang-format off
  const TRoundTrip cases[] = {
      {"ascii default", "Hello, Korvane!", {}, "Hello, Korvane!"},
      {"numeric level H", "0123456789012345", {ErrorCorrection::H, 1, 4}, "0123456789012345"},
      {"alphanumeric level Q", "HELLO KORVANE 42", {ErrorCorrection::Q, 2, 0}, "HELLO KORVANE 42"},
      {"automatic, beyond U+00FF", cyrillic, {ErrorCorrection::M, 0, 2}, bom + cyrillic},
      {"ISO-8859-1", "Gr\xC3\xBC\xC3\x9F" "e", {ErrorCorrection::L, 3, 4}, "Gr\xFC\xDF" "e"},
      {"UTF-8 without byte-order mark", cyrillic, {ErrorCorrection::L, 5, 4}, cyrillic},
      {"Windows-1251", "\xD0\x96\xD1\x91", {ErrorCorrection::L, 7, 4}, "\xC6\xB8"},
      {"a version 40 symbol", std::string(2900, 'x'), {}, std::string(2900, 'x')},
      {"smallest, mixed", "Order 1234567890", {ErrorCorrection::M, 8, 4}, "Order 1234567890"},
      {"ECI 26", cyrillic, {ErrorCorrection::L, 9, 4}, cyrillic},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const qr::Symbol symbol = qr::Encode(c.Text, c.Options);
    EXPECT_EQ(symbol.Size(), 17 + 4 * symbol.Version() + 2 * c.Options.QuietZone);
    EXPECT_GE(symbol.Mask(), 0);
    EXPECT_LE(symbol.Mask(), 7);
    EXPECT_EQ(Decode(symbol), std::vector<std::string>{c.Payload});
  }
}

// The entry point is a layer over the symbol object: the same grid, version
// and mask, for every encoding and level, and nothing dark in the quiet zone
// or outside the symbol.
// What an encoding cannot carry is counted, not lost silently.
TEST(QrEncode, CountsTheCharactersLeftOutOrReplaced) {
  struct TCase {
    std::string Text;
    std::int32_t Encoding;
    int Lost;
  };
  const TCase cases[] = {
      {"tel: 12 34", 1, 6},   {"tel: 12 34", 8, 0},  {"\xE4\xB8\xAD\xE6\x96\x87 ok", 7, 2},
      {"caf\xC3\xA9", 10, 1}, {"caf\xC3\xA9", 3, 0}, {"\xF0\x9F\x98\x80", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text + " encoding " + std::to_string(c.Encoding));
    EXPECT_EQ(qr::Encode(c.Text, {ErrorCorrection::L, c.Encoding, 4}).LostCharacters(), c.Lost);
  }
}

TEST(QrEncode, GivesTheSymbolObjectsGrid) {
  const std::string texts[] = {"12345", "https://example.org/a b?c=Ж", "Съешь же ещё этих мягких булок"};
  for (const auto& text : texts) {
    for (std::int32_t encoding = 0; encoding <= 10; ++encoding) {
      for (std::uint8_t level = 0; level < 4; ++level) {
        const std::int32_t quietZone = level;  // 0 to 3, the default 4 is elsewhere
        SCOPED_TRACE(text + " encoding " + std::to_string(encoding) + " level " + std::to_string(level));
        const qr::Symbol symbol = qr::Encode(text, {static_cast<ErrorCorrection>(level), encoding, quietZone});
        TQuillexQRCode object;
        RegisterTextEncoders(object);
        std::u16string utf16;
        ASSERT_TRUE(FromUtf8(text, utf16));
        object.Apply({.Data = utf16, .Encoding = encoding, .ErrorCorrectionLevel = level, .QuietZone = quietZone});

        ASSERT_EQ(symbol.Size(), object.Rows());
        EXPECT_EQ(symbol.Version(), object.SymbolInfo().Version);
        EXPECT_EQ(symbol.Mask(), object.SymbolInfo().Mask);
        EXPECT_EQ(symbol.LostCharacters(), object.SymbolInfo().LostCharacters);
        int mismatches = 0;
        for (int row = -1; row <= symbol.Size(); ++row) {
          for (int column = -1; column <= symbol.Size(); ++column) {
            mismatches += symbol.IsDark(row, column) != object.IsBlack(row, column);
            const bool inQuietZone = row < quietZone || column < quietZone || row >= symbol.Size() - quietZone ||
                                     column >= symbol.Size() - quietZone;
            if (inQuietZone) mismatches += symbol.IsDark(row, column);
          }
        }
        EXPECT_EQ(mismatches, 0);
      }
    }
  }
}

TEST(QrEncode, DefaultsAreLevelLAutomaticEncodingAndFourModulesQuietZone) {
  // 41 digits fill version 1 at level L; at level M they need version 2.
  const qr::Symbol symbol = qr::Encode(std::string(41, '7'));
  EXPECT_EQ(symbol.Version(), 1);
  EXPECT_EQ(symbol.Size(), 21 + 2 * 4);
  EXPECT_EQ(qr::Encode(std::string(41, '7'), {ErrorCorrection::M}).Version(), 2);
}

TEST(QrEncode, RefusesWhatItCannotEncode) {
  // Too long: the library's own exception, which callers catch to retry.
  EXPECT_THROW(qr::Encode(std::string(2954, 'x')), EQRMatrixTooLarge);
  EXPECT_THROW(qr::Encode(std::string(1300, 'x'), {ErrorCorrection::H}), EQRMatrixTooLarge);
  EXPECT_NO_THROW(qr::Encode(std::string(1273, 'x'), {ErrorCorrection::H}));

  struct TBad {
    const char* Name;
    std::string Text;
    qr::Options Options;
  };
  const TBad bad[] = {
      {"invalid UTF-8", "ab\xC3", {}},
      {"UTF-8 surrogate", "\xED\xA0\x80", {}},
      {"encoding -1", "a", {ErrorCorrection::L, -1, 4}},
      {"encoding 11", "a", {ErrorCorrection::L, 11, 4}},
      {"quiet zone -1", "a", {ErrorCorrection::L, 0, -1}},
      {"quiet zone 101", "a", {ErrorCorrection::L, 0, 101}},
      {"level 4", "a", {static_cast<ErrorCorrection>(4), 0, 4}},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.Name);
    EXPECT_THROW(qr::Encode(b.Text, b.Options), std::invalid_argument);
  }
}

}  // namespace
}  // namespace korvane
