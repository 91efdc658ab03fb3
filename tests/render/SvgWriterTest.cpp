// The SVG writer: exact size without scaling, one <rect> a run, and the
// symbol read back both from the parsed elements and after librsvg drew it.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/QRGraphics.h"
#include "render/SvgWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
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

class SvgWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::EncodeSymbol(FSymbol, test::kInitialText, 4);
    SymbolToMetafile(FMetafile, 3, FSymbol, clWhite, clBlack, kDrawStretchedBitmap, 5);
    std::vector<std::uint8_t> bytes;
    WriteSvg(bytes, FMetafile);
    FText.assign(bytes.begin(), bytes.end());
  }
  TQuillexQRCode FSymbol;
  TMetafile FMetafile;
  std::string FText;
};

TEST_F(SvgWriterTest, ElementsPaintExactlyTheBitmapsPixels) {
  std::smatch root;
  ASSERT_TRUE(std::regex_search(FText, root, std::regex("<svg [^>]*>")));
  EXPECT_EQ(Attribute(root[0], "width"), "109");
  EXPECT_EQ(Attribute(root[0], "height"), "109");
  EXPECT_EQ(Attribute(root[0], "viewBox"), "0 0 109 109");
  EXPECT_EQ(Attribute(root[0], "shape-rendering"), "crispEdges");

  // Paint the rectangles in document order with their group's fill.
  test::TGreyImage image;
  image.Width = image.Height = 109;
  image.Pixels.assign(109 * 109, 128);  // neither black nor white: unpainted shows
  std::string fill;
  std::size_t rects = 0;
  const std::regex element("<(g|rect) [^>]*>");
  for (auto it = std::sregex_iterator(FText.begin(), FText.end(), element); it != std::sregex_iterator(); ++it) {
    const std::string e = (*it)[0];
    if ((*it)[1] == "g") {
      fill = Attribute(e, "fill");
      continue;
    }
    ++rects;
    ASSERT_TRUE(fill == "#000000" || fill == "#ffffff") << fill;
    const int x = std::stoi(Attribute(e, "x")), y = std::stoi(Attribute(e, "y"));
    const int w = std::stoi(Attribute(e, "width")), h = std::stoi(Attribute(e, "height"));
    for (int py = y; py < y + h; ++py) {
      for (int px = x; px < x + w; ++px)
        image.Pixels[static_cast<std::size_t>(py * 109 + px)] = fill == "#000000" ? 0 : 255;
    }
  }
  EXPECT_EQ(rects, FMetafile.Records().size());
  TBitmap bitmap;
  SymbolToBitmap(bitmap, 3, FSymbol, clWhite, clBlack, 5);
  for (int y = 0; y < 109; ++y) {
    for (int x = 0; x < 109; ++x) {
      ASSERT_EQ(image.Pixels[static_cast<std::size_t>(y * 109 + x)], bitmap.Pixel(x, y) == clBlack ? 0 : 255)
          << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST_F(SvgWriterTest, RealReaderDrawsTheSymbol) {
  test::TScratchFolder folder;
  test::WriteFileBytes(folder / "qr.svg", std::vector<std::uint8_t>(FText.begin(), FText.end()));
  const test::TGreyImage image = test::RenderSvg(folder / "qr.svg");
  ASSERT_EQ(image.Width, 109);
  ASSERT_EQ(image.Height, 109);
  EXPECT_EQ(test::DecodeWithZbar(image), std::vector<std::string>{test::kInitialPayload});
}

TEST_F(SvgWriterTest, RegionBecomesOnePathOfClosedRectangles) {
  TMetafile metafile;
  SymbolToMetafile(metafile, 2, FSymbol, clWhite, clBlack, kDrawRegion, 0);
  std::vector<std::uint8_t> bytes;
  WriteSvg(bytes, metafile);
  const std::string text(bytes.begin(), bytes.end());
  std::smatch path;
  ASSERT_TRUE(std::regex_search(text, path, std::regex("<path d=\"([^\"]*)\"/>")));
  const std::string d = path[1];
  const auto& region = std::get<TFillRegionRecord>(metafile.Records()[1]).Region;
  EXPECT_EQ(static_cast<std::size_t>(std::count(d.begin(), d.end(), 'z')), region.Rects().size());
  const TRect& first = region.Rects().front();
  EXPECT_EQ(d.substr(0, d.find('z') + 1), "M" + std::to_string(first.Left) + " " + std::to_string(first.Top) + "h" +
                                              std::to_string(first.Width()) + "v" + std::to_string(first.Height()) +
                                              "h-" + std::to_string(first.Width()) + "z");
}

}  // namespace
}  // namespace korvane
