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

// A symbol large enough for the PNG writer's own deflate coding at 4
// pixels a module (more than 16 KiB of rows): version 22 with its quiet
// zone, 113 modules a side.
const std::string kLargeText = [] {
  std::string text;
  while (text.size() < 1000) text += "KORVANE PNG ROWS 0123456789 $%*+-./:";
  return text.substr(0, 1000);
}();

// Pictures of up to 1 MiB of rows are compressed whole in several ways
// (with and without Up for repeated rows, as 1-bit grey or, from about 30
// pixels a module, as a palette of white and black with the bits flipped);
// at 4 pixels a module with every byte whole nibbles (no corner line: the
// corner line's ends split bytes, whatever its thickness) and more than 16
// KiB of rows, in the writer's own deflate coding instead; larger ones band by band as they come (dot
// size 100: 3306 pixels a side, 1.4 MiB). Either way the file holds the
// bitmap's pixels exactly, for libpng and for zbar.
TEST_F(PngWriterTest, OneBitGreyFileHoldsTheBitmapExactly) {
  TQuillexQRCode large;
  test::EncodeSymbol(large, std::u16string(kLargeText.begin(), kLargeText.end()), 4);
  const struct {
    std::int32_t Scale, Corner;
    bool Large;
  } cases[] = {{1, 0, false},   {3, 5, false}, {4, 0, false}, {31, 0, false}, {32, 7, false}, {40, 1, false},
               {100, 3, false}, {4, 0, true},  {4, 4, true},  {4, 8, true},   {4, 1, true},   {2, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("dot size " + std::to_string(c.Scale) + ", corner " + std::to_string(c.Corner) +
                 (c.Large ? ", large symbol" : ""));
    const TQuillexQRCode& symbol = c.Large ? large : FSymbol;
    TBitmap bitmap;
    SymbolToBitmap(bitmap, c.Scale, symbol, clWhite, clBlack, c.Corner);
    std::vector<std::uint8_t> file;
    TVectorSink sink(file);
    WritePng(sink, SymbolRasterPicture(symbol, c.Scale, clWhite, clBlack, c.Corner));
    test::TPngFacts facts;
    const test::TGreyImage image = test::ReadPng(file, &facts);
    EXPECT_EQ(facts.BitDepth, 1);
    EXPECT_TRUE(facts.ColorType == PNG_COLOR_TYPE_GRAY || (c.Scale >= 30 && facts.ColorType == PNG_COLOR_TYPE_PALETTE))
        << facts.ColorType;
    const int side = symbol.Columns() * c.Scale + 2 * c.Corner;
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
      EXPECT_EQ(test::DecodeWithZbar(image), std::vector<std::string>{c.Large ? kLargeText : test::kInitialPayload});
    }
  }
}

// A palette picture (other colours, with an alpha) at 4 pixels a module
// in the own deflate coding: every pixel is its colour for libpng, and zbar
// reads it.
TEST_F(PngWriterTest, PaletteFileInOwnCodingHoldsTheColours) {
  TQuillexQRCode large;
  test::EncodeSymbol(large, std::u16string(kLargeText.begin(), kLargeText.end()), 4);
  TRasterPicture picture = SymbolRasterPicture(large, 4, clWhite, clBlack, 0);
  picture.Foreground = RGB(0, 0, 128);
  picture.Background = TColor{255, 255, 224, 200};
  TBitmap bitmap;
  SymbolToBitmap(bitmap, 4, large, clWhite, clBlack, 0);
  std::vector<std::uint8_t> file;
  TVectorSink sink(file);
  WritePng(sink, picture);
  const test::TRgbaImage image = test::ReadPngRgba(file);
  ASSERT_EQ(image.Width, bitmap.Width());
  ASSERT_EQ(image.Height, bitmap.Height());
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      const bool dark = bitmap.Pixel(x, y) == clBlack;
      const TColor want = dark ? picture.Foreground : picture.Background;
      const std::uint8_t* got = &image.Pixels[4 * static_cast<std::size_t>(y * image.Width + x)];
      ASSERT_TRUE(got[0] == want.Red && got[1] == want.Green && got[2] == want.Blue && got[3] == want.Alpha)
          << "pixel (" << x << ", " << y << ")";
      grey[static_cast<std::size_t>(y * image.Width + x)] = dark ? 0 : 255;
    }
  }
  EXPECT_EQ(test::DecodeWithZbar(grey, image.Width, image.Height), std::vector<std::string>{kLargeText});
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
