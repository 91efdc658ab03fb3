/*
 * Records drawing as filled rectangles and regions in a list the canvas owns, which reaches the
 * metafile only when the canvas is destroyed.
 */
#include "Metafile.h"

#include "Bitmap.h"

#include <exception>

namespace korvane {

TMetafileCanvas::TMetafileCanvas(TMetafile& Metafile)
    : FMetafile(Metafile), FUncaughtExceptions(std::uncaught_exceptions()) {}

TMetafileCanvas::~TMetafileCanvas() {
  // More exceptions in flight than at creation: the drawing was cut short.
  if (std::uncaught_exceptions() > FUncaughtExceptions) return;
  FMetafile.FRecords = std::move(FRecords);
}

void TMetafileCanvas::PaintRect(const TRect& Rect, TColor Color) {
  FRecords.emplace_back(TFillRectRecord{Rect, Color});
}

// Keeps the region whole as one record, where the base class would paint it rectangle by
// rectangle.
void TMetafileCanvas::PaintRegion(const TRegion& Region, TColor Color) {
  FRecords.emplace_back(TFillRegionRecord{Region, Color});
}

void TMetafileCanvas::PaintBitmap(const TRect& Rect, const TBitmap& Bitmap) {
  const std::int64_t targetW = Rect.Width();
  const std::int64_t targetH = Rect.Height();
  const std::int32_t sourceW = Bitmap.Width();
  const std::int32_t sourceH = Bitmap.Height();
  for (std::int32_t y = 0; y < sourceH; ++y) {
    const auto top = static_cast<std::int32_t>(Rect.Top + StretchedStart(y, sourceH, targetH));
    const auto bottom = static_cast<std::int32_t>(Rect.Top + StretchedStart(y + 1, sourceH, targetH));
    if (top >= bottom) continue;  // a row that the shrinking drops
    std::int32_t runStart = 0;
    // Runs one step past the last column so that the final run is closed too.
    for (std::int32_t x = 1; x <= sourceW; ++x) {
      const TColor color = Bitmap.Pixel(runStart, y);
      if (x < sourceW && Bitmap.Pixel(x, y) == color) continue;
      const TRect run{static_cast<std::int32_t>(Rect.Left + StretchedStart(runStart, sourceW, targetW)), top,
                      static_cast<std::int32_t>(Rect.Left + StretchedStart(x, sourceW, targetW)), bottom};
      // Shrinking can leave a run no target column: 3 columns onto 2 start at 0, 1 and 2, so the
      // third, from 2 to 2, is dropped.
      if (!run.IsEmpty()) PaintRect(run, color);
      runStart = x;
    }
  }
}

}  // namespace korvane
