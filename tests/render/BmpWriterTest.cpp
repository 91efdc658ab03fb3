// The BMP writer, byte by byte on a small asymmetric picture, and back
// through our own reader.

#include "support/PictureReaders.h"

#include "render/files/SaveError.h"
#include "render/writers/BmpWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// An "F" has no symmetry, and 6 x 5 is an odd size that needs row padding:
// mirroring, transposition, row order and padding all show.
const char* const kF[] = {
    ".****.", ".*....", ".***..", ".*....", ".*....",
};

TBitmap DrawF(bool Monochrome, TColor Fore, TColor Back) {
  TBitmap bitmap;
  bitmap.SetMonochrome(Monochrome);
  bitmap.SetSize(6, 5);
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) bitmap.SetPixel(x, y, kF[y][x] == '*' ? Fore : Back);
  }
  return bitmap;
}

TEST(BmpWriterTest, MonochromeFileByteByByte) {
  std::vector<std::uint8_t> file;
  WriteBmp(file, DrawF(true, clBlack, clWhite));
  const std::vector<std::uint8_t> expected = {
      // BITMAPFILEHEADER: "BM", size 82, reserved, pixels at 62
      'B', 'M', 82, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
      // BITMAPINFOHEADER: 40 bytes, 6 x 5 bottom-up, 1 plane, 1 bit, BI_RGB,
      // 20 bytes of pixels, 3780 pixels a metre both ways, 2 colours
      40, 0, 0, 0, 6, 0, 0, 0, 5, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 2,
      0, 0, 0, 0, 0, 0, 0,
      // palette: black, white
      0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0,
      // rows bottom-up, 4 bytes each; bit 1 is white, the two bits past x = 5 too
      0xBF, 0, 0, 0,  // .*....
      0xBF, 0, 0, 0,  // .*....
      0x8F, 0, 0, 0,  // .***..
      0xBF, 0, 0, 0,  // .*....
      0x87, 0, 0, 0,  // .****.
  };
  EXPECT_EQ(file, expected);
}

TEST(BmpWriterTest, ColourFileStoresBlueGreenRedWithPadding) {
  // Red on blue, so that a red-blue swap shows.
  std::vector<std::uint8_t> file;
  WriteBmp(file, DrawF(false, RGB(255, 0, 0), RGB(0, 0, 255)));
  ASSERT_EQ(file.size(), 14u + 40u + 5u * 20u);
  EXPECT_EQ(file[28], 24);  // biBitCount
  EXPECT_EQ(file[10], 54);  // no palette
  // The bottom row ".*....": blue, red, blue..., then 2 bytes of padding.
  const std::vector<std::uint8_t> bottom(file.begin() + 54, file.begin() + 74);
  const std::vector<std::uint8_t> expected = {0xFF, 0, 0,    0, 0, 0xFF, 0xFF, 0, 0, 0xFF,
                                              0,    0, 0xFF, 0, 0, 0xFF, 0,    0, 0, 0};
  EXPECT_EQ(bottom, expected);
}

TEST(BmpWriterTest, ReaderSeesThePictureThatWasWritten) {
  for (bool monochrome : {true, false}) {
    std::vector<std::uint8_t> file;
    WriteBmp(file, DrawF(monochrome, clBlack, clWhite));
    const test::TGreyImage image = test::ReadBmp(file);
    ASSERT_EQ(image.Width, 6);
    ASSERT_EQ(image.Height, 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) EXPECT_EQ(image.Pixels[y * 6 + x], kF[y][x] == '*' ? 0 : 255);
    }
  }
}

TEST(BmpWriterTest, FileOfFourGibibytesOrMoreIsRefusedBeforeAnyByte) {
  TRasterPicture picture;
  picture.Width = 40000;
  picture.Height = 40000;
  picture.PixelFormat = TPixelFormat::pf24bit;
  picture.DrawBand = [](TBitmap&, std::int32_t, std::int32_t) { FAIL() << "nothing should be drawn"; };
  std::vector<std::uint8_t> file;
  TVectorSink sink(file);
  try {
    WriteBmp(sink, picture);
    ADD_FAILURE() << "written";
  } catch (const ESaveError& e) {
    EXPECT_EQ(e.Kind(), TSaveErrorKind::TooLarge);
    EXPECT_EQ(e.Format(), "bmp");
  }
  EXPECT_TRUE(file.empty());
}

}  // namespace
}  // namespace korvane
