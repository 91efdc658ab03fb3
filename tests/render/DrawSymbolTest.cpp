// DrawSymbol: placement of the modules and the corner line by each drawing
// method, the square fit, colours, and what the canvas looks like after.

#include "SymbolFixtures.h"

#include "render/drawing/Bitmap.h"
#include "render/drawing/BitmapCanvas.h"
#include "render/drawing/QRGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace korvane {
namespace {

using test::TLogCanvas;
using TKind = TLogCanvas::TOp::TKind;

// Checks DrawSymbol in two ways: by reading pixels back from a real bitmap, and by reading the
// operations that a TLogCanvas recorded. The fixture encodes one text twice, as 29 modules with a
// light border of 4 and as 21 without one. The expected areas of the run methods take the corner
// thickness off each side, divide what is left by the module count, and put half the remainder,
// rounded down, at the left and top. Pen and brush must be set before the call, because dark
// modules and bars take the pen's colour and the rest the brush's.
constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kBlue = RGB(0, 0, 255);

// Rectangles are compared as this text in many checks, so that a failure prints the coordinates of
// both.
std::string Show(const TRect& r) {
  return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
         std::to_string(r.Bottom) + ")";
}

// Right and Bottom are outside, so two rectangles that share an edge never both claim a pixel:
// with {5, 5, 295, 295}, x = 294 is inside and x = 295 already belongs to the bar.
bool Inside(const TRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

class DrawSymbolTest : public ::testing::Test {
protected:
  // A version 1 symbol is 21 modules wide, and 4 light ones on both sides make 21 + 8 = 29. The
  // asserts are fatal, so no test body runs on a symbol of another size.
  void SetUp() override {
    test::EncodeSymbol(F29, test::kVersion1Text, 4);
    test::EncodeSymbol(F21, test::kVersion1Text, 0);
    ASSERT_EQ(F29.Rows(), 29);
    ASSERT_EQ(F21.Rows(), 21);
  }

  // Any count other than 29 gives the 21-module symbol, so a new size in a case table needs a new
  // branch here.
  const TQuillexQRCode& Symbol(int Modules) const { return Modules == 29 ? F29 : F21; }

  // Draws red on blue into a bitmap the size of Rect's right-bottom corner.
  static TBitmap Draw(const TQuillexQRCode& Symbol, const TRect& Rect, std::int32_t Corner, std::uint8_t Method,
                      bool KeepSquare) {
    TBitmap bitmap;
    // Only the far corner sets the size: {3, 7, 250, 190} gives a 250 x 190 bitmap in which the
    // strips left of 3 and above 7 lie outside the rectangle.
    bitmap.SetSize(Rect.Right, Rect.Bottom);
    TBitmapCanvas canvas(bitmap);
    canvas.Pen().Color = kRed;
    canvas.Brush().Color = kBlue;
    DrawSymbol(canvas, Rect, Symbol, Corner, Method, KeepSquare);
    return bitmap;
  }

  TQuillexQRCode F29;
  TQuillexQRCode F21;
};

// Methods 1 and 2: every module is ModW x ModH from the area's top-left
// corner; nothing else but the two bars is red.
struct TRunCase {
  const char* Name;
  int Modules;
  TRect Rect;
  // Thickness of the corner line in units, also kept free as a margin on all four sides.
  std::int32_t Corner;
  bool KeepSquare;
  // The modules alone. For 300 units and corner 1, 298 / 29 is 10 with 8 left over, so the area
  // starts at 1 + 4 = 5 and ends at 5 + 290 = 295.
  TRect Area;
  std::int32_t ModW, ModH;
  // Bar1 is the vertical bar right of the area, from its middle down; Bar2 is the horizontal one
  // below, from the middle to the outer edge of Bar1. Both are empty when Corner is 0.
  std::optional<TRect> Bar1, Bar2;
};

// clang-format off
const TRunCase kRunCases[] = {
    {"300 square, corner 1", 29, {0, 0, 300, 300}, 1, true, {5, 5, 295, 295}, 10, 10,
     TRect{295, 150, 296, 295}, TRect{150, 295, 296, 296}},
    {"31 square, one unit a module", 29, {0, 0, 31, 31}, 1, true, {1, 1, 30, 30}, 1, 1,
     TRect{30, 15, 31, 30}, TRect{15, 30, 31, 31}},
    {"21 modules, corner 4", 21, {0, 0, 300, 300}, 4, true, {13, 13, 286, 286}, 13, 13,
     TRect{286, 149, 290, 286}, TRect{149, 286, 290, 290}},
    {"odd remainder 11, no corner", 29, {0, 0, 301, 301}, 0, true, {5, 5, 295, 295}, 10, 10, {}, {}},
    {"wide rectangle made square, odd unit right", 29, {0, 0, 303, 300}, 1, true, {6, 5, 296, 295}, 10, 10,
     TRect{296, 150, 297, 295}, TRect{151, 295, 297, 296}},
    {"not square, odd remainders both ways", 29, {0, 0, 98, 65}, 2, false, {5, 3, 92, 61}, 3, 2,
     TRect{92, 32, 94, 61}, TRect{48, 61, 94, 63}},
};
// clang-format on

TEST_F(DrawSymbolTest, RunMethodsPlaceEveryModuleAndTheCornerBars) {
  for (const TRunCase& c : kRunCases) {
    // Both methods share one table because they must place the modules alike.
    for (std::uint8_t method : {kDrawRectangles, kDrawRegion}) {
      SCOPED_TRACE(std::string(c.Name) + ", method " + std::to_string(method));
      const TQuillexQRCode& symbol = Symbol(c.Modules);
      const TBitmap bitmap = Draw(symbol, c.Rect, c.Corner, method, c.KeepSquare);
      int wrong = 0;
      for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
        for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
          bool dark = (c.Bar1 && Inside(*c.Bar1, x, y)) || (c.Bar2 && Inside(*c.Bar2, x, y));
          // Inside the area the module alone decides the colour. Integer division maps a pixel to
          // its module: with Left 5 and ModW 10, x = 5 to 14 is column 0 and x = 15 starts column
          // 1. IsBlack takes the row first, hence y before x.
          if (Inside(c.Area, x, y)) dark = symbol.IsBlack((y - c.Area.Top) / c.ModH, (x - c.Area.Left) / c.ModW);
          // Every wrong pixel is counted, but only the first three are reported, as one shifted
          // module edge would otherwise flood the log.
          if (bitmap.Pixel(x, y) != (dark ? kRed : kBlue) && ++wrong <= 3) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") should be " << (dark ? "red" : "blue");
          }
        }
      }
      EXPECT_EQ(wrong, 0);
      // These two check the table itself: an area that is not a whole number of modules would make
      // the division above run past the symbol.
      EXPECT_EQ(c.Area.Width(), c.Modules * c.ModW);
      EXPECT_EQ(c.Area.Height(), c.Modules * c.ModH);
    }
  }
}

TEST_F(DrawSymbolTest, RectanglesAndRegionGiveIdenticalPixels) {
  // The sizes include uneven ones, an origin away from 0, 0, and a tight fit: 29 units hold one
  // unit a module with corner 0, but with corner 1 only 27 remain and no module fits.
  const TRect rects[] = {{0, 0, 300, 300}, {0, 0, 97, 113}, {3, 7, 250, 190}, {0, 0, 64, 64}, {0, 0, 29, 29}};
  for (const TRect& rect : rects) {
    for (std::int32_t corner : {0, 1, 3, 7}) {
      for (bool keepSquare : {true, false}) {
        SCOPED_TRACE(Show(rect) + ", corner " + std::to_string(corner) + (keepSquare ? ", square" : ""));
        const TBitmap one = Draw(F29, rect, corner, kDrawRectangles, keepSquare);
        const TBitmap two = Draw(F29, rect, corner, kDrawRegion, keepSquare);
        bool same = true;
        // The flag ends both loops at the first difference, so each combination fails at most
        // once.
        for (std::int32_t y = 0; y < one.Height() && same; ++y) {
          for (std::int32_t x = 0; x < one.Width() && same; ++x) same = one.Pixel(x, y) == two.Pixel(x, y);
        }
        EXPECT_TRUE(same);
      }
    }
  }
}

// Method 0 is logged: the one bitmap, the rectangle it is stretched onto, then the bars.
struct TStretchCase {
  const char* Name;
  TRect Rect;
  std::int32_t Corner;
  bool KeepSquare;
  // Where the bitmap must land. Unlike the run methods, the stretch fills the whole square inside
  // the margin and leaves no remainder. An odd excess goes right or below: 103 - 100 = 3 puts 1
  // unit above and 2 below.
  TRect Target;
  std::optional<TRect> Bar1, Bar2;
};

TEST_F(DrawSymbolTest, StretchedBitmapCoversTheSquareInsideTheMargin) {
  // clang-format off
  const TStretchCase cases[] = {
      {"300 square, corner 1", {0, 0, 300, 300}, 1, true, {1, 1, 299, 299}, TRect{299, 150, 300, 299},
       TRect{150, 299, 300, 300}},
      {"101 x 100 made square", {0, 0, 101, 100}, 0, true, {0, 0, 100, 100}, {}, {}},
      {"100 x 103 made square", {0, 0, 100, 103}, 0, true, {0, 1, 100, 101}, {}, {}},
      {"101 x 100 kept as it is", {0, 0, 101, 100}, 0, false, {0, 0, 101, 100}, {}, {}},
  };
  // clang-format on
  for (const TStretchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The canvas keeps its initial pen and brush, which the checks below expect to be black and
    // white.
    TLogCanvas canvas;
    DrawSymbol(canvas, c.Rect, F29, c.Corner, kDrawStretchedBitmap, c.KeepSquare);
    // Background and bitmap, plus two bars when there is a corner line. The assert is fatal
    // because the indexes below rely on this count.
    ASSERT_EQ(canvas.Ops.size(), c.Bar1 ? 4u : 2u);
    EXPECT_EQ(canvas.Ops[0].Kind, TKind::Rect);
    EXPECT_EQ(Show(canvas.Ops[0].Rect), Show(c.Rect));
    EXPECT_EQ(canvas.Ops[0].Color, clWhite);
    const auto& bitmap = canvas.Ops[1];
    ASSERT_EQ(bitmap.Kind, TKind::Bitmap);
    EXPECT_EQ(Show(bitmap.Rect), Show(c.Target));
    // One pixel a module, whatever the size of the target: scaling is left to the canvas.
    ASSERT_EQ(bitmap.Width, 29);
    ASSERT_EQ(bitmap.Height, 29);
    for (std::int32_t r = 0; r < 29; ++r) {
      for (std::int32_t col = 0; col < 29; ++col) {
        ASSERT_EQ(bitmap.Pixels[static_cast<std::size_t>(r * 29 + col)], F29.IsBlack(r, col) ? clBlack : clWhite)
            << "module row " << r << ", column " << col;
      }
    }
    if (c.Bar1) {
      EXPECT_EQ(Show(canvas.Ops[2].Rect), Show(*c.Bar1));
      EXPECT_EQ(Show(canvas.Ops[3].Rect), Show(*c.Bar2));
      EXPECT_EQ(canvas.Ops[3].Color, clBlack);
    }
  }
}

TEST_F(DrawSymbolTest, StretchedBitmapOnAWholeMultipleMatchesTheRunMethods) {
  // 29 modules of 7 units inside a margin of 1: the stretch replicates whole pixels.
  const TRect rect{0, 0, 29 * 7 + 2, 29 * 7 + 2};
  // With 205 units and corner 1, 203 / 29 is exactly 7, so both methods fill the same area from 1
  // to 204. With a remainder they would differ, as only the stretch spreads it over the modules.
  const TBitmap stretched = Draw(F29, rect, 1, kDrawStretchedBitmap, true);
  const TBitmap runs = Draw(F29, rect, 1, kDrawRectangles, true);
  for (std::int32_t y = 0; y < rect.Bottom; ++y) {
    for (std::int32_t x = 0; x < rect.Right; ++x) {
      ASSERT_EQ(stretched.Pixel(x, y), runs.Pixel(x, y)) << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST_F(DrawSymbolTest, IntermediateBitmapIsMonochromeOnlyForBlackCopyOnSolidWhite) {
  const struct {
    const char* Name;
    TPen Pen;
    TBrush Brush;
    // The first case is the one that qualifies; each later case changes a single property of it.
    // The last brush differs from white in one colour byte by 1, which already needs a colour
    // bitmap.
    bool Monochrome;
  } cases[] = {
      {"black on white", {clBlack, TPenMode::pmCopy}, {clWhite, TBrushStyle::bsSolid}, true},
      {"red pen", {kRed, TPenMode::pmCopy}, {clWhite, TBrushStyle::bsSolid}, false},
      {"xor pen", {clBlack, TPenMode::pmXor}, {clWhite, TBrushStyle::bsSolid}, false},
      {"clear brush", {clBlack, TPenMode::pmCopy}, {clWhite, TBrushStyle::bsClear}, false},
      {"almost white brush", {clBlack, TPenMode::pmCopy}, {RGB(0xFF, 0xFF, 0xFE), TBrushStyle::bsSolid}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLogCanvas canvas;
    canvas.Pen() = c.Pen;
    canvas.Brush() = c.Brush;
    DrawSymbol(canvas, TRect{0, 0, 100, 100}, F29, 0, kDrawStretchedBitmap, true);
    // The bitmap is searched for, not taken by index, because a clear brush leaves out the
    // background fill that would come before it.
    const auto bitmap =
        std::find_if(canvas.Ops.begin(), canvas.Ops.end(), [](const auto& op) { return op.Kind == TKind::Bitmap; });
    ASSERT_NE(bitmap, canvas.Ops.end());
    EXPECT_EQ(bitmap->Monochrome, c.Monochrome);
    if (!c.Monochrome) {
      // Dark modules in the pen colour, light ones in the brush colour.
      EXPECT_EQ(bitmap->Pixels[0], c.Brush.Color);
      EXPECT_EQ(bitmap->Pixels[4 * 29 + 4], c.Pen.Color);  // top-left finder corner
    }
  }
}

TEST_F(DrawSymbolTest, BrushIsRestoredAndPenUntouchedByEveryMethod) {
  // The 7 is written as std::uint8_t because all elements of a braced list in a range-for must
  // have the same type.
  for (std::uint8_t method : {kDrawStretchedBitmap, kDrawRectangles, kDrawRegion, std::uint8_t{7}}) {
    for (const TBrush& brush :
         {TBrush{kBlue, TBrushStyle::bsSolid}, TBrush{RGB(0x56, 0x34, 0x12), TBrushStyle::bsClear}}) {
      SCOPED_TRACE("method " + std::to_string(method));
      TLogCanvas canvas;
      canvas.Pen() = TPen{kRed, TPenMode::pmXor};
      canvas.Brush() = brush;
      DrawSymbol(canvas, TRect{0, 0, 120, 120}, F29, 3, method, true);
      EXPECT_EQ(canvas.Brush(), brush);
      EXPECT_EQ(canvas.Pen(), (TPen{kRed, TPenMode::pmXor}));
      // A clear brush leaves the background unpainted; the modules and bars are painted all the same.
      EXPECT_EQ(canvas.Ops.front().Rect == (TRect{0, 0, 120, 120}), brush.Style == TBrushStyle::bsSolid);
    }
  }
}

TEST_F(DrawSymbolTest, MethodOtherThanZeroAndTwoDrawsRunRectangles) {
  // A separate canvas for each call keeps the two logs comparable index by index.
  TLogCanvas one, seven;
  DrawSymbol(one, TRect{0, 0, 120, 120}, F29, 3, kDrawRectangles, true);
  DrawSymbol(seven, TRect{0, 0, 120, 120}, F29, 3, 7, true);
  ASSERT_EQ(one.Ops.size(), seven.Ops.size());
  for (std::size_t i = 0; i < one.Ops.size(); ++i) {
    EXPECT_EQ(one.Ops[i].Kind, TKind::Rect);
    EXPECT_EQ(Show(one.Ops[i].Rect), Show(seven.Ops[i].Rect));
  }
}

TEST_F(DrawSymbolTest, EmptySymbolGetsBackgroundAndCornerLineOnly) {
  const TQuillexQRCode empty;  // never encoded: 0 rows and columns
  for (std::uint8_t method : {kDrawStretchedBitmap, kDrawRectangles, kDrawRegion}) {
    SCOPED_TRACE("method " + std::to_string(method));
    TLogCanvas canvas;
    DrawSymbol(canvas, TRect{0, 0, 50, 50}, empty, 2, method, true);
    // Neither a division by the 0 modules nor an empty bitmap may show up, whichever method is
    // used. The area is then the whole square inside the margin, {2, 2, 48, 48}, and the bars
    // start at its middle, 25.
    ASSERT_EQ(canvas.Ops.size(), 3u);
    EXPECT_EQ(Show(canvas.Ops[0].Rect), Show({0, 0, 50, 50}));
    EXPECT_EQ(Show(canvas.Ops[1].Rect), Show({48, 25, 50, 48}));
    EXPECT_EQ(Show(canvas.Ops[2].Rect), Show({25, 48, 50, 50}));
  }
}

TEST_F(DrawSymbolTest, AreaSmallerThanTheModulesDrawsNoModules) {
  // The stretching method is left out, since it can shrink the symbol. Here 18 / 29 gives modules
  // of 0 units, and the whole remainder becomes margin: 1 + 18 / 2 = 10.
  for (std::uint8_t method : {kDrawRectangles, kDrawRegion}) {
    SCOPED_TRACE("method " + std::to_string(method));
    TLogCanvas canvas;
    DrawSymbol(canvas, TRect{0, 0, 20, 20}, F29, 1, method, true);
    // Background, then the corner: the area shrank to (10, 10, 10, 10), so
    // the vertical bar is empty and the horizontal one a single unit.
    ASSERT_EQ(canvas.Ops.size(), 2u);
    EXPECT_EQ(Show(canvas.Ops[1].Rect), Show({10, 10, 11, 11}));
  }
}

TEST_F(DrawSymbolTest, HugeOrInvertedInputsDoNotOverflow) {
  // A 16 x 16 bitmap, first all green, looks at three rectangles: the whole
  // coordinate range, an inverted one, and 10 x 10 in its corner.
  constexpr TColor kGreen = RGB(0, 255, 0);
  // Its width is 4294967295, more than a 32-bit signed integer holds, so plain Right - Left would
  // overflow.
  constexpr TRect kHuge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  constexpr TRect kInverted{100, 100, 0, 0};
  constexpr TRect kSmall{0, 0, 10, 10};
  // The module at the centre of F29 (the rectangle's middle is 0, 0 or -1,
  // -1 after the limits: the pixels seen lie within one module).
  const TColor centre = F29.IsBlack(14, 14) ? kRed : kBlue;
  for (const TRect& rect : {kHuge, kInverted, kSmall}) {
    // Negative thicknesses are expected to act like 0, 40 is larger than the small rectangle, and
    // doubling INT32_MAX for two margins would overflow.
    for (std::int32_t corner : {INT32_MIN, -5, 0, 4, 40, INT32_MAX}) {
      for (std::uint8_t method : {kDrawStretchedBitmap, kDrawRectangles, kDrawRegion}) {
        for (bool square : {false, true}) {
          SCOPED_TRACE(Show(rect) + ", corner " + std::to_string(corner) + ", method " + std::to_string(method) +
                       (square ? ", square" : ""));
          TBitmap bitmap;
          bitmap.SetSize(16, 16);
          TBitmapCanvas canvas(bitmap);
          // Green is neither pen nor brush colour in the call under test, so a pixel that is still
          // green was not painted.
          canvas.Brush().Color = kGreen;
          canvas.FillRect(TRect{0, 0, 16, 16});
          canvas.Pen().Color = kRed;
          canvas.Brush().Color = kBlue;
          DrawSymbol(canvas, rect, F29, corner, method, square);
          EXPECT_EQ(canvas.Brush().Color, kBlue);
          std::string wrong;
          for (std::int32_t y = 0; y < 16; ++y) {
            for (std::int32_t x = 0; x < 16; ++x) {
              const TColor pixel = bitmap.Pixel(x, y);
              bool right = true;
              // The order of these branches matters: the inverted and the small rectangle are
              // settled first, so the last two conditions concern the huge one alone.
              if (rect.Right < rect.Left) {
                right = pixel == kGreen;  // nothing to paint
              } else if (rect.Right == kSmall.Right) {
                // The colour inside depends on method and corner, so this asks only that the
                // rectangle is covered and nothing beyond it is touched.
                right = Inside(kSmall, x, y) ? pixel != kGreen : pixel == kGreen;  // inside only
              } else if (corner > 4 && corner != 40) {
                right = pixel == kRed;  // the corner line fills everything
              } else {
                right = pixel == centre;
              }
              // The list stops growing at about 200 characters but stays non-empty, so the check
              // below still fails.
              if (!right && wrong.size() < 200) wrong += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
          }
          EXPECT_EQ(wrong, "") << "pixels painted wrongly";
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvane
