// What the text encoders share: each serves its own encoding index and
// leaves every other index to TEncoder.

#include "EncoderTestSupport.h"

#include "qrcode/Utf8.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace korvane {
namespace {

TEST(TextEncodersTest, OtherIndicesBehaveAsTheBaseEncoder) {
  const struct {
    const char* Name;
    TEncoderClass Make;
    std::int32_t Own;
  } encoders[] = {
      {"URL", &CreateURLEncoder, kURLEncoding},
      {"Windows-1251", &CreateWin1251Encoder, kWin1251Encoding},
  };
  // "Ж" and "[1]" would fit alphanumeric mode in their URL form, "Привет, Ä"
  // is all in the code page: neither form may show under another index.
  const std::u16string texts[] = {u"Ж",   u"[1]",       u"http://a b",    u"0123", u"ABC 123",
                                  u"abc", u"Привет, Ä", u"\U0001F600 ok", u""};
  const std::int32_t indices[] = {INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, INT32_MAX};
  for (const auto& e : encoders) {
    for (const std::int32_t index : indices) {
      if (index == e.Own) continue;
      for (const auto& text : texts) {
        SCOPED_TRACE(std::string(e.Name) + " encoder, index " + std::to_string(index) + ", " + ToUtf8(text));
        const auto encoder = e.Make();
        test::ExpectSameAsBase(*encoder, text, index);
      }
    }
  }
}

TEST(TextEncodersTest, RegisteredForTheirOwnIndices) {
  // Each text decodes to a different string under each encoder.
  TQuillexQRCode symbol;
  RegisterTextEncoders(symbol);
  const std::u16string text = u"a b ж";
  EXPECT_EQ(test::EncodeAndDecode(symbol, text, kURLEncoding), "a+b+%D0%B6");
  EXPECT_EQ(test::EncodeAndDecode(symbol, text, kWin1251Encoding), "a b \xE6");
  EXPECT_EQ(test::EncodeAndDecode(symbol, text, 5), "a b \xD0\xB6");
}

}  // namespace
}  // namespace korvane
