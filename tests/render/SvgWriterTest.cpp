// The SVG writer: exact size without scaling, the runs of dark modules as one
// stroked path, and the symbol read back after librsvg drew it, at its size
// pixel for pixel and at a fractional zoom without seams.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/drawing/QRGraphics.h"
#include "render/writers/SvgWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace korvane {
namespace {

std::string Attribute(const std::string& Element, const std::string& Name) {
  std::smatch m;
  if (!std::regex_search(Element, m, std::regex(" " + Name + "=\"([^\"]*)\""))) return "<none>";
  return m[1];
}

std::vector<std::string> Elements(const std::string& Text, const std::string& Name) {
  std::vector<std::string> found;
  const std::regex element("<" + Name + " [^>]*>");
  for (auto it = std::sregex_iterator(Text.begin(), Text.end(), element); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[0]);
  }
  return found;
}

std::string SvgOf(const TMetafile& Metafile) {
  std::vector<std::uint8_t> bytes;
  WriteSvg(bytes, Metafile);
  return std::string(bytes.begin(), bytes.end());
}

class SvgWriterTest : public ::testing::Test {
protected:
  void SetUp() override { test::EncodeSymbol(FSymbol, test::kInitialText, 4); }
  TQuillexQRCode FSymbol;
};

// rsvg-convert draws every case exactly as the bitmap of the same settings,
// and at 1.37 times its size every pixel whose neighbourhood in the picture
// is of one colour has that colour (no seam between rows or runs, no run
// spilling over), and zbar reads it. Odd and even dot sizes, corner lines
// thinner, as thick as and thicker than a module, no quiet zone, and the
// one-region drawing.
TEST_F(SvgWriterTest, RealReaderDrawsTheBitmapsPixelsAtAnyZoom) {
  const struct {
    std::int32_t Scale, Corner, QuietZone;
    std::uint8_t Method;
  } cases[] = {{1, 1, 4, kDrawRectangles}, {3, 5, 4, kDrawRectangles}, {4, 4, 4, kDrawRectangles},
               {2, 0, 0, kDrawRectangles}, {7, 1, 2, kDrawRegion},     {5, 100, 4, kDrawRectangles}};
  test::TScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE("dot size " + std::to_string(c.Scale) + ", corner " + std::to_string(c.Corner) + ", quiet zone " +
                 std::to_string(c.QuietZone) + ", method " + std::to_string(c.Method));
    TQuillexQRCode symbol;
    test::EncodeSymbol(symbol, test::kInitialText, c.QuietZone);
    TMetafile metafile;
    SymbolToMetafile(metafile, c.Scale, symbol, clWhite, clBlack, c.Method, c.Corner);
    const std::string text = SvgOf(metafile);
    test::WriteFileBytes(folder / "qr.svg", std::vector<std::uint8_t>(text.begin(), text.end()));
    TBitmap bitmap;
    SymbolToBitmap(bitmap, c.Scale, symbol, clWhite, clBlack, c.Corner);
    const auto dark = [&](int x, int y) { return bitmap.Pixel(x, y) == clBlack; };

    const test::TGreyImage exact = test::RenderSvg(folder / "qr.svg");
    ASSERT_EQ(exact.Width, bitmap.Width());
    ASSERT_EQ(exact.Height, bitmap.Height());
    for (int y = 0; y < exact.Height; ++y) {
      for (int x = 0; x < exact.Width; ++x) {
        ASSERT_EQ(exact.Pixels[static_cast<std::size_t>(y * exact.Width + x)], dark(x, y) ? 0 : 255)
            << "pixel (" << x << ", " << y << ")";
      }
    }

    constexpr double kZoom = 1.37;
    const test::TGreyImage zoomed = test::RenderSvg(folder / "qr.svg", kZoom);
    ASSERT_EQ(zoomed.Width, static_cast<int>(std::ceil(bitmap.Width() * kZoom)));
    for (int y = 0; y < zoomed.Height; ++y) {
      for (int x = 0; x < zoomed.Width; ++x) {
        // The picture's pixels within 0.75 of this pixel's centre.
        const double cx = (x + 0.5) / kZoom, cy = (y + 0.5) / kZoom;
        if (cx + 0.75 >= bitmap.Width() || cy + 0.75 >= bitmap.Height()) continue;  // the last, partial pixels
        const int left = std::max(0, static_cast<int>(std::floor(cx - 0.75)));
        const int right = std::min(bitmap.Width() - 1, static_cast<int>(std::floor(cx + 0.75)));
        const int top = std::max(0, static_cast<int>(std::floor(cy - 0.75)));
        const int bottom = std::min(bitmap.Height() - 1, static_cast<int>(std::floor(cy + 0.75)));
        const bool first = dark(left, top);
        bool uniform = true;
        for (int py = top; py <= bottom && uniform; ++py) {
          for (int px = left; px <= right && uniform; ++px) uniform = dark(px, py) == first;
        }
        if (!uniform) continue;
        ASSERT_EQ(zoomed.Pixels[static_cast<std::size_t>(y * zoomed.Width + x)], first ? 0 : 255)
            << "pixel (" << x << ", " << y << ") at zoom " << kZoom;
      }
    }
    if (c.Scale > 1) {
      EXPECT_EQ(test::DecodeWithZbar(zoomed), std::vector<std::string>{test::kInitialPayload});
    }
  }
}

// The picture's size and view box; one filled path for the background, one
// stroked path whose subpaths are the runs of dark modules (one "h" each,
// in module units under a scale), and one filled path for the corner line.
TEST_F(SvgWriterTest, OnePathForTheRunsOfEachColour) {
  TMetafile metafile;
  SymbolToMetafile(metafile, 3, FSymbol, clWhite, clBlack, kDrawStretchedBitmap, 5);
  const std::string text = SvgOf(metafile);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  const std::vector<std::string> roots = Elements(text, "svg");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(Attribute(roots[0], "width"), "109");
  EXPECT_EQ(Attribute(roots[0], "height"), "109");
  EXPECT_EQ(Attribute(roots[0], "shape-rendering"), "crispEdges");
  std::smatch viewBox;
  const std::string box = Attribute(roots[0], "viewBox");
  ASSERT_TRUE(std::regex_match(box, viewBox, std::regex("(\\S+) (\\S+) 109 109"))) << box;

  const std::vector<std::string> paths = Elements(text, "path");
  ASSERT_EQ(paths.size(), 3u) << text;
  EXPECT_EQ(Attribute(paths[0], "fill"), "#fff");
  EXPECT_EQ(Attribute(paths[1], "stroke"), "#000");
  EXPECT_EQ(Attribute(paths[1], "transform"), "scale(3)");
  EXPECT_EQ(Attribute(paths[2], "fill"), "#000");
  const std::string runs = Attribute(paths[1], "d");
  const std::size_t records = metafile.Records().size();
  EXPECT_EQ(static_cast<std::size_t>(std::count(runs.begin(), runs.end(), 'h')), records - 3);  // not background, bars
  const std::string bars = Attribute(paths[2], "d");
  EXPECT_EQ(std::count(bars.begin(), bars.end(), 'z'), 2);
  // Drawing the runs takes a few bytes each.
  EXPECT_LT(runs.size(), 8 * (records - 3));
}

// Colours are written in their short form where they have one.
TEST_F(SvgWriterTest, ColoursAndRegionsOfOtherColours) {
  TMetafile metafile;
  SymbolToMetafile(metafile, 2, FSymbol, RGB(0x11, 0x22, 0x33), RGB(0x12, 0x34, 0x56), kDrawRegion, 0);
  const std::string text = SvgOf(metafile);
  const std::vector<std::string> paths = Elements(text, "path");
  ASSERT_EQ(paths.size(), 2u) << text;
  EXPECT_EQ(Attribute(paths[0], "fill"), "#123");
  EXPECT_EQ(Attribute(paths[1], "stroke"), "#123456");
  const auto& region = std::get<TFillRegionRecord>(metafile.Records()[1]).Region;
  const std::string runs = Attribute(paths[1], "d");
  EXPECT_EQ(static_cast<std::size_t>(std::count(runs.begin(), runs.end(), 'h')), region.Rects().size());
}

// The opacity of a path is its own colour's alpha, taken from the drawing:
// two colours of one RGB value keep their own alphas.
TEST_F(SvgWriterTest, OpacitiesComeFromEachColoursAlpha) {
  struct TCase {
    TColor Back;
    TColor Fore;
    const char* BackOpacity;  // "<none>": no attribute
    const char* ForeOpacity;
  };
  const TCase cases[] = {
      {clWhite, clBlack, "<none>", "<none>"},
      {TColor{255, 255, 255, 0}, clBlack, "0", "<none>"},
      {TColor{0x20, 0x30, 0x80, 0x80}, TColor{0x20, 0x30, 0x80, 0xFF}, "0.502", "<none>"},
      {TColor{0x20, 0x30, 0x80, 0xFF}, TColor{0x20, 0x30, 0x80, 0x40}, "<none>", "0.251"},
  };
  for (const TCase& c : cases) {
    TMetafile metafile;
    SymbolToMetafile(metafile, 2, FSymbol, c.Back, c.Fore, kDrawRegion, 0);
    const std::string text = SvgOf(metafile);
    SCOPED_TRACE(text);
    const std::vector<std::string> paths = Elements(text, "path");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(Attribute(paths[0], "fill-opacity"), c.BackOpacity);
    EXPECT_EQ(Attribute(paths[1], "stroke-opacity"), c.ForeOpacity);
  }
}

}  // namespace
}  // namespace korvane
