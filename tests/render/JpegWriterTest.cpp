// The JPEG writer: the file libjpeg makes of the symbol is what the design
// asks (JFIF, baseline, sequential, three components, quality 90), a reader
// gets the symbol back, and failures come out as exceptions.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/drawing/BitmapCanvas.h"
#include "render/drawing/QRGraphics.h"
#include "render/writers/JpegWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

// The first two quantisation values of the first table (luminance, zigzag order).
std::vector<int> FirstQuantValues(const std::vector<std::uint8_t>& File) {
  std::size_t at = 2;
  while (at + 4 <= File.size() && File[at] == 0xFF) {
    const std::size_t length = std::size_t{File[at + 2]} << 8 | File[at + 3];
    if (File[at + 1] == 0xDB) return {File[at + 5], File[at + 6]};
    at += 2 + length;
  }
  return {};
}

class JpegWriterTest : public ::testing::Test {
protected:
  void SetUp() override { test::EncodeSymbol(FSymbol, test::kInitialText, 4); }
  TQuillexQRCode FSymbol;
};

TEST_F(JpegWriterTest, SymbolComesBackFromABaselineJfifFile) {
  std::vector<std::uint8_t> file;
  TVectorSink sink(file);
  WriteJpeg(sink, SymbolRasterPicture(FSymbol, 4, clWhite, clBlack, 1));
  test::TJpegFacts facts;
  const test::TGreyImage image = test::ReadJpeg(file, &facts);
  EXPECT_EQ(facts.Components, 3);
  EXPECT_TRUE(facts.Jfif);
  EXPECT_TRUE(facts.Baseline);
  EXPECT_FALSE(facts.Progressive);
  // libjpeg's luminance table 16, 11, ... scaled for quality 90 (x 0.2, rounded).
  EXPECT_EQ(FirstQuantValues(file), (std::vector<int>{3, 2}));
  ASSERT_EQ(image.Width, 33 * 4 + 2);
  ASSERT_EQ(image.Height, 33 * 4 + 2);
  // The centre of every module is near black or near white.
  for (int r = 0; r < 33; ++r) {
    for (int c = 0; c < 33; ++c) {
      const int grey = image.Pixels[static_cast<std::size_t>((1 + r * 4 + 2) * image.Width + 1 + c * 4 + 2)];
      EXPECT_NEAR(grey, FSymbol.IsBlack(r, c) ? 0 : 255, 48) << "module row " << r << ", column " << c;
    }
  }
  EXPECT_EQ(test::DecodeWithZbar(image), std::vector<std::string>{test::kInitialPayload});
}

TEST_F(JpegWriterTest, PictureFailureStopsTheWriter) {
  TRasterPicture picture = SymbolRasterPicture(FSymbol, 4, clWhite, clBlack, 1);
  picture.DrawBand = [](TBitmap&, std::int32_t, std::int32_t) { throw std::bad_alloc(); };
  std::vector<std::uint8_t> file;
  TVectorSink sink(file);
  EXPECT_THROW(WriteJpeg(sink, picture), std::bad_alloc);
}

TEST_F(JpegWriterTest, LibraryRefusalCarriesItsMessage) {
  TRasterPicture picture;
  picture.Width = 70000;  // libjpeg takes at most 65,500
  picture.Height = 2;
  picture.PixelFormat = TPixelFormat::pf1bit;
  picture.DrawBand = [](TBitmap&, std::int32_t, std::int32_t) { FAIL() << "nothing should be drawn"; };
  std::vector<std::uint8_t> file;
  TVectorSink sink(file);
  try {
    WriteJpeg(sink, picture);
    FAIL() << "no exception";
  } catch (const ESaveError& e) {
    EXPECT_NE(std::string(e.what()).find("65500"), std::string::npos) << e.what();
    EXPECT_EQ(e.Kind(), TSaveErrorKind::WriterFailed);
    EXPECT_EQ(e.Format(), "jpg");
    EXPECT_NE(e.Detail().find("65500"), std::string::npos) << e.Detail();
  }
}

TEST_F(JpegWriterTest, ColourBitmapKeepsItsColours) {
  TBitmap bitmap;
  bitmap.SetSize(16, 16);
  TBitmapCanvas canvas(bitmap);
  canvas.Brush().Color = RGB(200, 30, 30);
  canvas.FillRect(TRect{0, 0, 16, 16});
  std::vector<std::uint8_t> file;
  WriteJpeg(file, bitmap);
  // Decoded to grey, that red has the brightness 0.299 * 200 + 0.587 * 30 + 0.114 * 30.
  const test::TGreyImage image = test::ReadJpeg(file);
  EXPECT_NEAR(image.Pixels[8 * 16 + 8], 81, 6);
}

}  // namespace
}  // namespace korvane
