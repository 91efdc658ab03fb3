// StretchDraw onto a bitmap canvas: every target pixel shows the source
// pixel nearest-neighbour stretching assigns it, for both pixel formats on
// both sides, growing and shrinking, with a canvas origin and clipping.

#include "render/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace korvane {
namespace {

constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kTeal = RGB(0, 128, 128);
constexpr TColor kMarker = RGB(1, 2, 3);

// A source with no regular pattern: pixel (x, y) dark where a small hash of
// it is odd; in colour, dark is red and light teal.
TBitmap Source(std::int32_t Width, std::int32_t Height, bool Monochrome) {
  TBitmap bitmap;
  bitmap.SetMonochrome(Monochrome);
  bitmap.SetSize(Width, Height);
  for (std::int32_t y = 0; y < Height; ++y) {
    for (std::int32_t x = 0; x < Width; ++x) {
      const bool dark = ((x * 7 + y * 13 + x * y) >> 1 & 1) != 0;
      bitmap.SetPixel(x, y, dark ? (Monochrome ? clBlack : kRed) : (Monochrome ? clWhite : kTeal));
    }
  }
  return bitmap;
}

TEST(BitmapCanvasTest, StretchDrawShowsTheNearestSourcePixelEverywhere) {
  const struct {
    const char* Name;
    bool SourceMonochrome, TargetMonochrome;
    std::int32_t SourceW, SourceH;
    TRect Rect;                     // in canvas coordinates
    std::int32_t OriginX, OriginY;  // canvas point of the bitmap's pixel (0, 0)
    std::int32_t TargetW, TargetH;
  } cases[] = {
      {"black and white grown to colour", true, false, 29, 29, {3, 2, 303, 302}, 0, 0, 310, 305},
      {"black and white grown unevenly", true, false, 25, 31, {0, 0, 97, 61}, 0, 0, 97, 61},
      {"black and white shrunk", true, false, 29, 29, {1, 1, 20, 18}, 0, 0, 22, 22},
      {"black and white to black and white", true, true, 29, 29, {5, 0, 77, 70}, 0, 0, 80, 70},
      {"colour to colour", false, false, 29, 29, {0, 0, 50, 50}, 0, 0, 50, 50},
      {"colour to black and white", false, true, 13, 13, {0, 0, 40, 40}, 0, 0, 41, 40},
      {"a band in the middle, clipped", true, false, 29, 29, {0, 0, 300, 300}, 10, 140, 250, 17},
      {"rectangle partly outside", true, false, 21, 21, {-30, -7, 90, 100}, 0, 0, 64, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBitmap source = Source(c.SourceW, c.SourceH, c.SourceMonochrome);
    TBitmap target;
    target.SetMonochrome(c.TargetMonochrome);
    target.SetSize(c.TargetW, c.TargetH);
    {
      TBitmapCanvas canvas(target, c.OriginX, c.OriginY);
      canvas.Brush().Color = c.TargetMonochrome ? clBlack : kMarker;
      canvas.FillRect(TRect{c.OriginX, c.OriginY, c.OriginX + c.TargetW, c.OriginY + c.TargetH});
      canvas.StretchDraw(c.Rect, source);
    }
    TBitmap expectedColours;  // the source colours as the target format keeps them
    expectedColours.SetMonochrome(c.TargetMonochrome);
    expectedColours.SetSize(1, 1);
    for (std::int32_t y = 0; y < c.TargetH; ++y) {
      for (std::int32_t x = 0; x < c.TargetW; ++x) {
        const std::int64_t u = std::int64_t{x} + c.OriginX - c.Rect.Left;
        const std::int64_t v = std::int64_t{y} + c.OriginY - c.Rect.Top;
        TColor expected = c.TargetMonochrome ? clBlack : kMarker;
        if (u >= 0 && v >= 0 && u < c.Rect.Width() && v < c.Rect.Height()) {
          const auto sx = static_cast<std::int32_t>(NearestSource(u, c.SourceW, c.Rect.Width()));
          const auto sy = static_cast<std::int32_t>(NearestSource(v, c.SourceH, c.Rect.Height()));
          expectedColours.SetPixel(0, 0, source.Pixel(sx, sy));
          expected = expectedColours.Pixel(0, 0);
        }
        ASSERT_EQ(target.Pixel(x, y), expected) << "pixel (" << x << ", " << y << ")";
      }
    }
  }
}

}  // namespace
}  // namespace korvane
