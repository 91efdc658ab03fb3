#include "BitmapCanvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace korvane {

namespace {

// One target pixel of PixelBytes bytes for each of Columns: the bit of that
// column in the black and white Source row picks the first (black) or the
// second (white) pixel of Pixels. The size is fixed, so each copy is one move.
template <std::size_t PixelBytes>
void ExpandBits(const std::uint8_t* Source, const std::vector<std::int32_t>& Columns, const std::uint8_t* Pixels,
                std::uint8_t* Target) {
  for (const std::int32_t column : Columns) {
    const unsigned bit = Source[column >> 3] >> (7 - (column & 7)) & 1u;
    std::memcpy(Target, Pixels + bit * PixelBytes, PixelBytes);
    Target += PixelBytes;
  }
}

}  // namespace

void TBitmapCanvas::PaintRect(const TRect& Rect, TColor Color) {
  // The rectangle in bitmap pixels, clipped to the bitmap.
  const std::int64_t left = std::max<std::int64_t>(std::int64_t{Rect.Left} - FOriginX, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{Rect.Right} - FOriginX, FBitmap.Width());
  const std::int64_t top = std::max<std::int64_t>(std::int64_t{Rect.Top} - FOriginY, 0);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{Rect.Bottom} - FOriginY, FBitmap.Height());
  if (left >= right || top >= bottom) return;
  for (std::int64_t y = top; y < bottom; ++y) {
    FBitmap.FillSpan(static_cast<std::int32_t>(y), static_cast<std::int32_t>(left), static_cast<std::int32_t>(right),
                     Color);
  }
}

void TBitmapCanvas::PaintBitmap(const TRect& Rect, const TBitmap& Bitmap) {
  const std::int64_t targetW = Rect.Width();
  const std::int64_t targetH = Rect.Height();
  const std::int64_t sourceW = Bitmap.Width();
  const std::int64_t sourceH = Bitmap.Height();
  // The target rectangle in bitmap pixels, and the part of it inside the bitmap.
  const std::int64_t rectLeft = std::int64_t{Rect.Left} - FOriginX;
  const std::int64_t rectTop = std::int64_t{Rect.Top} - FOriginY;
  const std::int64_t left = std::max<std::int64_t>(rectLeft, 0);
  const std::int64_t right = std::min<std::int64_t>(rectLeft + targetW, FBitmap.Width());
  const std::int64_t top = std::max<std::int64_t>(rectTop, 0);
  const std::int64_t bottom = std::min<std::int64_t>(rectTop + targetH, FBitmap.Height());
  if (left >= right || top >= bottom) return;

  const std::int64_t firstColumn = NearestSource(left - rectLeft, sourceW, targetW);
  const std::int64_t lastColumn = NearestSource(right - 1 - rectLeft, sourceW, targetW);
  // The target pixels of each source column, the same in every row.
  struct Span {
    std::int32_t Column, Left, Right;
  };
  std::vector<Span> spans;
  spans.reserve(static_cast<std::size_t>(lastColumn - firstColumn + 1));
  for (std::int64_t k = firstColumn; k <= lastColumn; ++k) {
    const std::int64_t spanLeft = std::max(left, rectLeft + StretchedStart(k, sourceW, targetW));
    const std::int64_t spanRight = std::min(right, rectLeft + StretchedStart(k + 1, sourceW, targetW));
    if (spanLeft < spanRight) {
      spans.push_back(
          {static_cast<std::int32_t>(k), static_cast<std::int32_t>(spanLeft), static_cast<std::int32_t>(spanRight)});
    }
  }
  // A black and white source onto a colour bitmap: each target pixel is
  // the black or the white pixel of the target's format, by the bit of its
  // source column.
  const bool bitsToBytes = Bitmap.Monochrome() && !FBitmap.Monochrome();
  const std::size_t pixelBytes = TBitmap::RowBytesFor(FBitmap.PixelFormat(), 1);
  TBitmap blackWhite;  // pixel 0 black, pixel 1 white
  if (bitsToBytes) {
    blackWhite.SetPixelFormat(FBitmap.PixelFormat());
    blackWhite.SetSize(2, 1);
    blackWhite.SetPixel(0, 0, clBlack);
  }
  std::vector<std::int32_t> columnOf;
  if (bitsToBytes) {
    columnOf.reserve(static_cast<std::size_t>(right - left));
    for (std::int64_t x = left; x < right; ++x) {
      columnOf.push_back(static_cast<std::int32_t>(NearestSource(x - rectLeft, sourceW, targetW)));
    }
  }
  std::int32_t drawnSourceY = -1;
  for (std::int64_t y = top; y < bottom; ++y) {
    const auto sourceY = static_cast<std::int32_t>(NearestSource(y - rectTop, sourceH, targetH));
    if (sourceY == drawnSourceY && !FBitmap.Monochrome()) {
      // Target rows from the same source row are alike: copy the one above.
      const auto offset = static_cast<std::size_t>(left) * pixelBytes;
      std::memcpy(FBitmap.ScanLine(static_cast<std::int32_t>(y)) + offset,
                  FBitmap.ScanLine(static_cast<std::int32_t>(y - 1)) + offset,
                  static_cast<std::size_t>(right - left) * pixelBytes);
      continue;
    }
    if (bitsToBytes) {
      const std::uint8_t* source = Bitmap.ScanLine(sourceY);
      std::uint8_t* target =
          FBitmap.ScanLine(static_cast<std::int32_t>(y)) + static_cast<std::size_t>(left) * pixelBytes;
      if (pixelBytes == 4) {
        ExpandBits<4>(source, columnOf, blackWhite.ScanLine(0), target);
      } else {
        ExpandBits<3>(source, columnOf, blackWhite.ScanLine(0), target);
      }
      drawnSourceY = sourceY;
      continue;
    }
    // Neighbouring spans of one colour are painted as one.
    std::size_t i = 0;
    while (i < spans.size()) {
      const TColor color = Bitmap.Pixel(spans[i].Column, sourceY);
      std::size_t j = i + 1;
      while (j < spans.size() && Bitmap.Pixel(spans[j].Column, sourceY) == color) ++j;
      FBitmap.FillSpan(static_cast<std::int32_t>(y), spans[i].Left, spans[j - 1].Right, color);
      i = j;
    }
    drawnSourceY = sourceY;
  }
}

}  // namespace korvane
