/*
 * Lets a drawing call through to a canvas's primitives only when there is something to paint:
 * fills also need a solid brush, while StretchDraw ignores the brush and turns away sizes of zero.
 */
#include "Canvas.h"

namespace korvane {

void TCanvas::FillRect(const TRect& Rect) {
  if (FBrush.Style == TBrushStyle::bsSolid && !Rect.IsEmpty()) PaintRect(Rect, FBrush.Color);
}

void TCanvas::FillRegion(const TRegion& Region) {
  if (FBrush.Style == TBrushStyle::bsSolid && !Region.IsEmpty()) PaintRegion(Region, FBrush.Color);
}

void TCanvas::StretchDraw(const TRect& Rect, const TBitmap& Bitmap) {
  if (!Rect.IsEmpty() && Bitmap.Width() > 0 && Bitmap.Height() > 0) PaintBitmap(Rect, Bitmap);
}

void TCanvas::PaintRegion(const TRegion& Region, TColor Color) {
  for (const TRect& rect : Region.Rects()) PaintRect(rect, Color);
}

}  // namespace korvane
