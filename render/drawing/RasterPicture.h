#pragma once

// A raster picture that is drawn band by band: a band is a run of whole
// rows, drawn into a bitmap of the picture's width. Writers of raster files
// ask for one band at a time, so that a picture far larger than memory
// allows can be written with one band's worth of pixels in hand.

#include "Bitmap.h"
#include "PictureSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace korvane {

struct TRasterPicture {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  TPixelFormat PixelFormat = TPixelFormat::pf24bit;
  // The rows come in runs of about this many equal rows (a symbol's dot
  // size), which a writer may use to choose how it compresses; the pixels
  // are the same whatever it says.
  std::int32_t RowRun = 1;
  // The colours a monochrome picture's pixels stand for in the file: bit 0
  // (black) shows Foreground, bit 1 (white) Background. A colour picture's
  // pixels are written as they are. Writers of formats without alpha use
  // only the red, green and blue.
  TColor Foreground = clBlack;
  TColor Background = clWhite;
  // The resolution the file records, in pixels per inch.
  std::int32_t Dpi = kDefaultDpi;
  // Makes Band a bitmap of Width x RowCount pixels in PixelFormat holding the
  // picture's rows FirstRow to FirstRow + RowCount - 1. Called with
  // 0 <= FirstRow, RowCount >= 1 and FirstRow + RowCount <= Height.
  std::function<void(TBitmap& Band, std::int32_t FirstRow, std::int32_t RowCount)> DrawBand;
};

// The rows of a band that fit the band budget (a few MiB, or BudgetBytes),
// at least 1 and at most the picture's height.
std::int32_t BandRowCount(const TRasterPicture& Picture);
std::int32_t BandRowCount(const TRasterPicture& Picture, std::size_t BudgetBytes);

// Draws the picture in bands of BandRows rows, top to bottom, and calls
// Row(Band, Y) for each row Y of each band in turn: the whole picture, a row
// at a time, with one band's pixels in hand.
template <class TRowVisitor>
void VisitRows(const TRasterPicture& Picture, std::int32_t BandRows, TRowVisitor&& Row) {
  TBitmap band;
  for (std::int32_t first = 0; first < Picture.Height; first += BandRows) {
    const std::int32_t count = std::min(BandRows, Picture.Height - first);
    Picture.DrawBand(band, first, count);
    for (std::int32_t y = 0; y < count; ++y) Row(static_cast<const TBitmap&>(band), y);
  }
}

// A picture that shows Bitmap; the bitmap must outlive the picture.
TRasterPicture PictureOfBitmap(const TBitmap& Bitmap);

}  // namespace korvane
