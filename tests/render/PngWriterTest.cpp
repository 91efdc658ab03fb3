// The PNG writer: a 1-bit greyscale file holding exactly the bitmap's pixels.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/drawing/QRGraphics.h"
#include "render/writers/PngWriter.h"

#include <png.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

class PngWriterTest : public ::testing::Test {
protected:
  void SetUp() override { test::EncodeSymbol(FSymbol, test::kInitialText, 4); }
  TQuillexQRCode FSymbol;
};

// Pictures of up to 1 MiB of rows are compressed whole in several ways
// (with and without Up for repeated rows, as 1-bit grey or, from about 30
// pixels a module, as a palette of white and black with the bits flipped);
// larger ones band by band as they come (dot size 100: 3306 pixels a side,
// 1.4 MiB). Either way the file holds the bitmap's pixels exactly.
TEST_F(PngWriterTest, OneBitGreyFileHoldsTheBitmapExactly) {
  const struct { std::int32_t Scale, Corner; } cases[] = {{1, 0}, {3, 5}, {31, 0}, {32, 7}, {40, 1}, {100, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("dot size " + std::to_string(c.Scale) + ", corner " + std::to_string(c.Corner));
    TBitmap bitmap;
    SymbolToBitmap(bitmap, c.Scale, FSymbol, clWhite, clBlack, c.Corner);
    std::vector<std::uint8_t> file;
    TVectorSink sink(file);
    WritePng(sink, SymbolRasterPicture(FSymbol, c.Scale, clWhite, clBlack, c.Corner));
    test::TPngFacts facts;
    const test::TGreyImage image = test::ReadPng(file, &facts);
    EXPECT_EQ(facts.BitDepth, 1);
    EXPECT_TRUE(facts.ColorType == PNG_COLOR_TYPE_GRAY || (c.Scale >= 30 && facts.ColorType == PNG_COLOR_TYPE_PALETTE))
        << facts.ColorType;
    const int side = FSymbol.Columns() * c.Scale + 2 * c.Corner;
    ASSERT_EQ(image.Width, side);
    ASSERT_EQ(image.Height, side);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        ASSERT_EQ(image.Pixels[static_cast<std::size_t>(y * side + x)], bitmap.Pixel(x, y) == clBlack ? 0 : 255)
            << "pixel (" << x << ", " << y << ")";
      }
    }
    // zbar needs more than a pixel a module.
    if (c.Scale > 1) {
      EXPECT_EQ(test::DecodeWithZbar(image), std::vector<std::string>{test::kInitialPayload});
    }
  }
}

// A colour bitmap, 24-bit or in 32-bit screen words (the window's preview
// picture), is written as its colours: the same file either way.
TEST_F(PngWriterTest, ColourBitmapBecomesRgb) {
  TBitmap bitmap;
  SymbolToBitmap(bitmap, 2, FSymbol, RGB(255, 255, 0), RGB(0, 0, 128), 0);
  std::vector<std::uint8_t> file;
  WritePng(file, bitmap);
  test::TPngFacts facts;
  const test::TGreyImage image = test::ReadPng(file, &facts);
  EXPECT_EQ(facts.BitDepth, 8);
  EXPECT_EQ(facts.ColorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(image.Width, 66);
  EXPECT_EQ(test::DecodeWithZbar(image), std::vector<std::string>{test::kInitialPayload});

  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  std::vector<std::uint8_t> fromScreenWords;
  WritePng(fromScreenWords, bitmap);
  EXPECT_EQ(fromScreenWords, file);
}

TEST_F(PngWriterTest, EmptyPictureIsRefused) {
  std::vector<std::uint8_t> file;
  try {
    WritePng(file, TBitmap());
    FAIL() << "no exception";
  } catch (const ESaveError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot make the PNG picture: "), std::string::npos) << e.what();
    EXPECT_EQ(e.Kind(), TSaveErrorKind::WriterFailed);
    EXPECT_EQ(e.Format(), "png");
  }
}

}  // namespace
}  // namespace korvane
