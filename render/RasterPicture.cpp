/*
 * Splits a picture into bands of rows that fit a byte budget, and wraps a finished bitmap as a
 * picture whose bands are copied from it.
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
  // At least 1, so a picture of zero width does not divide by zero.
  const std::size_t rowBytes = std::max<std::size_t>(TBitmap::RowBytesFor(Picture.PixelFormat, Picture.Width), 1);
  // A row larger than the budget still gets a band of one row.
  const std::size_t rows = std::max<std::size_t>(BudgetBytes / rowBytes, 1);
  return static_cast<std::int32_t>(std::min<std::size_t>(rows, static_cast<std::size_t>(std::max(Picture.Height, 1))));
}

TRasterPicture PictureOfBitmap(const TBitmap& Bitmap) {
  TRasterPicture picture;
  picture.Width = Bitmap.Width();
  picture.Height = Bitmap.Height();
  picture.PixelFormat = Bitmap.PixelFormat();
  // Bitmap is captured by reference and must outlive the picture.
  picture.DrawBand = [&Bitmap](TBitmap& Band, std::int32_t FirstRow, std::int32_t RowCount) {
    Band.SetMonochrome(Bitmap.Monochrome());
    Band.SetSize(Bitmap.Width(), RowCount);
    for (std::int32_t y = 0; y < RowCount; ++y) {
      std::memcpy(Band.ScanLine(y), Bitmap.ScanLine(FirstRow + y), Bitmap.RowBytes());
    }
  };
  return picture;
}

}  // namespace korvane
