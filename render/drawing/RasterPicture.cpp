/*
 * Works out how many rows of a picture fit a byte budget, and wraps an existing bitmap as a
 * picture whose DrawBand reads the asked rows from that bitmap at each call.
 */
#include "RasterPicture.h"

#include <algorithm>
#include <cstring>

namespace korvane {

namespace {
constexpr std::size_t kBandBytes = std::size_t{4} << 20;
}

std::int32_t BandRowCount(const TRasterPicture& Picture) { return BandRowCount(Picture, kBandBytes); }

std::int32_t BandRowCount(const TRasterPicture& Picture, std::size_t BudgetBytes) {
  // A row counts as at least one byte, so a picture of no width cannot make the division below
  // fail.
  const std::size_t rowBytes = std::max<std::size_t>(TBitmap::RowBytesFor(Picture.PixelFormat, Picture.Width), 1);
  const std::size_t rows = std::max<std::size_t>(BudgetBytes / rowBytes, 1);
  // Even at height 0 the result is 1, so VisitRows gets a step that moves forward.
  return static_cast<std::int32_t>(std::min<std::size_t>(rows, static_cast<std::size_t>(std::max(Picture.Height, 1))));
}

TRasterPicture PictureOfBitmap(const TBitmap& Bitmap) {
  TRasterPicture picture;
  picture.Width = Bitmap.Width();
  picture.Height = Bitmap.Height();
  // The writers take black and white or 24-bit colour; 32-bit screen words
  // go as the colours they hold.
  picture.PixelFormat = Bitmap.Monochrome() ? TPixelFormat::pf1bit : TPixelFormat::pf24bit;
  picture.DrawBand = [&Bitmap](TBitmap& Band, std::int32_t FirstRow, std::int32_t RowCount) {
    Band.SetMonochrome(Bitmap.Monochrome());
    Band.SetSize(Bitmap.Width(), RowCount);
    for (std::int32_t y = 0; y < RowCount; ++y) {
      // Equal format and width mean equally long rows, copied whole; otherwise each pixel is
      // converted through its colour.
      if (Band.PixelFormat() == Bitmap.PixelFormat()) {
        std::memcpy(Band.ScanLine(y), Bitmap.ScanLine(FirstRow + y), Bitmap.RowBytes());
      } else {
        for (std::int32_t x = 0; x < Bitmap.Width(); ++x) Band.SetPixel(x, y, Bitmap.Pixel(x, FirstRow + y));
      }
    }
  };
  return picture;
}

}  // namespace korvane
