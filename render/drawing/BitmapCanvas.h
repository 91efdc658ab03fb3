#pragma once

// The canvas that draws into a raster bitmap.

#include "Bitmap.h"
#include "Canvas.h"
#include "Geometry.h"

#include <cstdint>

namespace korvane {

// Draws into a bitmap. The canvas point (OriginX, OriginY) is the bitmap's
// pixel (0, 0), so a bitmap that holds one band of a larger picture is drawn
// in the picture's own coordinates; whatever falls outside is clipped. The
// bitmap must outlive the canvas.
class TBitmapCanvas final : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap& Bitmap, std::int32_t OriginX = 0, std::int32_t OriginY = 0)
      : FBitmap(Bitmap), FOriginX(OriginX), FOriginY(OriginY) {}

  TRect VisibleBounds() const override {
    return TRect{FOriginX, FOriginY, FOriginX + FBitmap.Width(), FOriginY + FBitmap.Height()};
  }

protected:
  void PaintRect(const TRect& Rect, TColor Color) override;
  void PaintBitmap(const TRect& Rect, const TBitmap& Bitmap) override;

private:
  TBitmap& FBitmap;
  std::int32_t FOriginX;
  std::int32_t FOriginY;
};

}  // namespace korvane
