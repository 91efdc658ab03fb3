// StretchDraw onto a bitmap canvas: every target pixel shows the source
// pixel nearest-neighbour stretching assigns it, for the pixel formats on
// both sides, growing and shrinking, with a canvas origin and clipping.

#include "render/drawing/Bitmap.h"
#include "render/drawing/BitmapCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace korvane {
namespace {

constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kTeal = RGB(0, 128, 128);
constexpr TColor kMarker = RGB(1, 2, 3);

// A source with no regular pattern: pixel (x, y) dark where a small hash of
// it is odd; in colour, dark is red and light teal.
TBitmap Source(std::int32_t Width, std::int32_t Height, TPixelFormat Format) {
  const bool monochrome = Format == TPixelFormat::pf1bit;
  TBitmap bitmap;
  bitmap.SetPixelFormat(Format);
  bitmap.SetSize(Width, Height);
  for (std::int32_t y = 0; y < Height; ++y) {
    for (std::int32_t x = 0; x < Width; ++x) {
      const bool dark = ((x * 7 + y * 13 + x * y) >> 1 & 1) != 0;
      bitmap.SetPixel(x, y, dark ? (monochrome ? clBlack : kRed) : (monochrome ? clWhite : kTeal));
    }
  }
  return bitmap;
}

TEST(BitmapCanvasTest, StretchDrawShowsTheNearestSourcePixelEverywhere) {
  constexpr TPixelFormat k1 = TPixelFormat::pf1bit, k24 = TPixelFormat::pf24bit, k32 = TPixelFormat::pf32bit;
  const struct {
    const char* Name;
    TPixelFormat SourceFormat, TargetFormat;
    std::int32_t SourceW, SourceH;
    TRect Rect;                     // in canvas coordinates
    std::int32_t OriginX, OriginY;  // canvas point of the bitmap's pixel (0, 0)
    std::int32_t TargetW, TargetH;
  } cases[] = {
      {"black and white grown to colour", k1, k24, 29, 29, {3, 2, 303, 302}, 0, 0, 310, 305},
      {"black and white grown unevenly", k1, k24, 25, 31, {0, 0, 97, 61}, 0, 0, 97, 61},
      {"black and white shrunk", k1, k24, 29, 29, {1, 1, 20, 18}, 0, 0, 22, 22},
      {"black and white to black and white", k1, k1, 29, 29, {5, 0, 77, 70}, 0, 0, 80, 70},
      {"colour to colour", k24, k24, 29, 29, {0, 0, 50, 50}, 0, 0, 50, 50},
      {"colour to black and white", k24, k1, 13, 13, {0, 0, 40, 40}, 0, 0, 41, 40},
      {"a band in the middle, clipped", k1, k24, 29, 29, {0, 0, 300, 300}, 10, 140, 250, 17},
      {"rectangle partly outside", k1, k24, 21, 21, {-30, -7, 90, 100}, 0, 0, 64, 64},
      {"black and white grown to screen words", k1, k32, 29, 29, {3, 2, 303, 302}, 0, 0, 310, 305},
      {"colour to screen words, shrunk", k24, k32, 29, 29, {1, 1, 20, 18}, 0, 0, 22, 22},
      {"screen words to colour", k32, k24, 13, 13, {0, 0, 40, 40}, 0, 0, 41, 40},
      {"screen words to black and white", k32, k1, 13, 13, {0, 0, 40, 40}, 0, 0, 41, 40},
      {"a band of screen words, clipped", k1, k32, 29, 29, {0, 0, 300, 300}, 10, 140, 250, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBitmap source = Source(c.SourceW, c.SourceH, c.SourceFormat);
    const bool targetMonochrome = c.TargetFormat == TPixelFormat::pf1bit;
    TBitmap target;
    target.SetPixelFormat(c.TargetFormat);
    target.SetSize(c.TargetW, c.TargetH);
    {
      TBitmapCanvas canvas(target, c.OriginX, c.OriginY);
      canvas.Brush().Color = targetMonochrome ? clBlack : kMarker;
      canvas.FillRect(TRect{c.OriginX, c.OriginY, c.OriginX + c.TargetW, c.OriginY + c.TargetH});
      canvas.StretchDraw(c.Rect, source);
    }
    TBitmap expectedColours;  // the source colours as the target format keeps them
    expectedColours.SetPixelFormat(c.TargetFormat);
    expectedColours.SetSize(1, 1);
    for (std::int32_t y = 0; y < c.TargetH; ++y) {
      for (std::int32_t x = 0; x < c.TargetW; ++x) {
        const std::int64_t u = std::int64_t{x} + c.OriginX - c.Rect.Left;
        const std::int64_t v = std::int64_t{y} + c.OriginY - c.Rect.Top;
        TColor expected = targetMonochrome ? clBlack : kMarker;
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

// A 32-bit pixel is the word 0xFFRRGGBB in the machine's byte order, as a
// screen image of 32 bits takes it, and keeps its colour through a change
// of format.
TEST(BitmapCanvasTest, ScreenWordsHoldTheColour) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(3, 2);
  EXPECT_EQ(bitmap.RowBytes(), 12u);
  bitmap.SetPixel(1, 1, RGB(0x12, 0x34, 0x56));
  std::uint32_t word = 0;
  std::memcpy(&word, bitmap.ScanLine(1) + 4, 4);
  EXPECT_EQ(word, 0xFF123456u);
  std::memcpy(&word, bitmap.ScanLine(0), 4);
  EXPECT_EQ(word, 0xFFFFFFFFu);  // a new pixel is white
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.Pixel(1, 1), RGB(0x12, 0x34, 0x56));
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  EXPECT_EQ(bitmap.Pixel(1, 1), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(bitmap.Pixel(2, 0), clWhite);
}

}  // namespace
}  // namespace korvane
