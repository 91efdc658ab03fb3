// The PDF and EPS writers, read back by real readers: pdftoppm and
// Ghostscript draw the file at its resolution, and the picture must have the
// size, the colours and (PDF) the transparency asked for, and zbar must read
// the symbol from it.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/drawing/QRGraphics.h"
#include "render/writers/PdfWriter.h"
#include "render/writers/PictureFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <zlib.h>

namespace korvane {
namespace {

struct TPixel {
  int Red, Green, Blue, Alpha;
};

TPixel PixelAt(const test::TRgbaImage& Image, int X, int Y) {
  const std::size_t pixels = static_cast<std::size_t>(Image.Width) * static_cast<std::size_t>(Image.Height);
  const std::size_t channels = Image.Pixels.size() / pixels;
  const std::size_t at =
      (static_cast<std::size_t>(Y) * static_cast<std::size_t>(Image.Width) + static_cast<std::size_t>(X)) * channels;
  return {Image.Pixels[at], Image.Pixels[at + 1], Image.Pixels[at + 2], channels == 4 ? Image.Pixels[at + 3] : 255};
}

// Within a step of the colour: readers round the fractions of 255.
void ExpectColour(const TPixel& Pixel, const TColor& Colour, bool CheckAlpha, const char* What) {
  SCOPED_TRACE(What);
  EXPECT_LE(std::abs(Pixel.Red - Colour.Red), 1);
  EXPECT_LE(std::abs(Pixel.Green - Colour.Green), 1);
  EXPECT_LE(std::abs(Pixel.Blue - Colour.Blue), 1);
  if (CheckAlpha) {
    EXPECT_LE(std::abs(Pixel.Alpha - Colour.Alpha), 1);
  }
}

TEST(PrintWriterTest, ReadersDrawTheSizeAndColoursAsked) {
  const struct {
    TPictureFormat Format;
    TPictureSettings Settings;
  } cases[] = {
      {TPictureFormat::pfPdf, {.Scale = 4}},
      {TPictureFormat::pfPdf, {.Scale = 8, .CornerThickness = 3, .Dpi = 300}},
      {TPictureFormat::pfPdf,
       {.Scale = 3, .Foreground = {0x20, 0x30, 0x80, 255}, .Background = {0xF0, 0xE0, 0x10, 255}}},
      {TPictureFormat::pfPdf, {.Scale = 2, .CornerThickness = 1, .Dpi = 72}},
      {TPictureFormat::pfEps, {.Scale = 4, .Dpi = 72}},
      {TPictureFormat::pfEps, {.Scale = 6, .CornerThickness = 2, .Dpi = 144}},
      {TPictureFormat::pfEps,
       {.Scale = 5, .Foreground = {0x10, 0x60, 0x20, 255}, .Background = {0xFF, 0xF0, 0xD0, 255}, .Dpi = 72}},
  };
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, test::kInitialText, 4);
  const test::TScratchFolder folder;
  for (const auto& c : cases) {
    const TPictureSettings& s = c.Settings;
    SCOPED_TRACE(std::string(PictureFormatName(c.Format)) + " scale " + std::to_string(s.Scale) + " corner " +
                 std::to_string(s.CornerThickness) + " dpi " + std::to_string(s.Dpi));
    const auto path = folder / (std::string("qr.") + PictureFormatName(c.Format));
    SaveSymbolToFile(symbol, path, c.Format, s);
    const int side = symbol.Columns() * s.Scale + 2 * s.CornerThickness;

    // The page (bounding box) is the picture at the resolution, in points.
    const std::string text = test::ReadFileText(path);
    const double points = side * 72.0 / s.Dpi;
    std::smatch box;
    const bool pdf = c.Format == TPictureFormat::pfPdf;
    ASSERT_TRUE(std::regex_search(text, box,
                                  std::regex(pdf ? R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"
                                                 : R"(%%HiResBoundingBox: 0 0 ([0-9.]+) ([0-9.]+))")));
    EXPECT_NEAR(std::stod(box[1]), points, 1e-4);
    EXPECT_NEAR(std::stod(box[2]), points, 1e-4);

    const test::TRgbaImage image = pdf ? test::RenderPdf(path, s.Dpi) : test::RenderEps(path, s.Dpi);
    ASSERT_EQ(image.Width, side);
    ASSERT_EQ(image.Height, side);
    // The quiet zone is the background, the finder's corner the foreground,
    // the corner line (if any) the foreground at the lower right.
    ExpectColour(PixelAt(image, s.CornerThickness + 1, s.CornerThickness + 1), s.Background, false, "quiet zone");
    const int finder = s.CornerThickness + 4 * s.Scale + s.Scale / 2;
    ExpectColour(PixelAt(image, finder, finder), s.Foreground, false, "finder");
    ExpectColour(PixelAt(image, side - 1, side - 1), s.CornerThickness > 0 ? s.Foreground : s.Background, false,
                 "lower right");
    ExpectColour(PixelAt(image, 0, 0), s.Background, false, "upper left");
    EXPECT_EQ(test::DecodeWithZbar(test::GreyOf(image)), std::vector<std::string>{test::kInitialPayload});
  }
}

TEST(PrintWriterTest, PdfKeepsTransparency) {
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, test::kInitialText, 4);
  const test::TScratchFolder folder;
  const struct {
    TColor Foreground;
    TColor Background;
  } cases[] = {
      {{0, 0, 0, 255}, {255, 255, 255, 0}},              // a see-through background
      {{0x20, 0x30, 0x80, 0x80}, {255, 255, 255, 255}},  // half-transparent modules
      {{0, 0, 0, 0xC0}, {0xF0, 0xE0, 0x10, 0x40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fg alpha " << int{c.Foreground.Alpha} << " bg alpha "
                                    << int{c.Background.Alpha});
    const TPictureSettings settings{.Scale = 4, .Foreground = c.Foreground, .Background = c.Background, .Dpi = 72};
    SaveSymbolToFile(symbol, folder / "qr.pdf", settings);
    const test::TRgbaImage image = test::RenderPdf(folder / "qr.pdf", 72, true);
    ASSERT_EQ(image.Width, symbol.Columns() * 4);
    const TPixel light = PixelAt(image, 1, 1);
    const TPixel dark = PixelAt(image, 4 * 4 + 2, 4 * 4 + 2);
    EXPECT_LE(std::abs(light.Alpha - c.Background.Alpha), 1);
    if (c.Background.Alpha > 0) ExpectColour(light, c.Background, false, "background");
    // A dark module is the foreground over the background.
    const int expected = c.Foreground.Alpha + c.Background.Alpha * (255 - c.Foreground.Alpha) / 255;
    EXPECT_LE(std::abs(dark.Alpha - expected), 2);
  }
}

// The PDF's content stream, inflated.
std::string PdfContent(const std::string& Pdf) {
  const std::size_t dictionary = Pdf.find("/Filter /FlateDecode >>\nstream\n");
  EXPECT_NE(dictionary, std::string::npos);
  if (dictionary == std::string::npos) return {};
  const std::size_t at = Pdf.find("stream\n", dictionary) + 7;
  const std::size_t end = Pdf.find("\nendstream", at);
  std::string out(16 * (end - at) + 1024, '\0');
  uLongf length = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(Pdf.data() + at),
                       static_cast<uLong>(end - at)),
            Z_OK);
  out.resize(length);
  return out;
}

TEST(PrintWriterTest, OneRectanglePathARunAndNoMore) {
  const struct {
    std::int32_t Scale;
    std::int32_t Corner;
    const char* Unit;  // the drawing's units: the scale line, or none
    const char* Box;   // whole points
  } cases[] = {{3, 2, nullptr, "69 69"}, {4, 0, "4", "87 87"}, {1, 1, nullptr, "24 24"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Scale);
    TQuillexQRCode symbol;
    test::EncodeSymbol(symbol, test::kVersion1Text, 4);
    TMetafile metafile;
    SymbolToMetafile(metafile, c.Scale, symbol, clWhite, clBlack, kDrawRectangles, c.Corner);
    std::vector<std::uint8_t> pdf;
    std::vector<std::uint8_t> eps;
    WritePdf(pdf, metafile);
    WriteEps(eps, metafile);
    const std::string pdfText(pdf.begin(), pdf.end());
    const std::string content = PdfContent(pdfText);
    const std::string epsText(eps.begin(), eps.end());
    // The lines of Text that are Pattern.
    const auto count = [](const std::string& Text, const std::regex& Pattern) {
      std::size_t lines = 0;
      std::size_t at = 0;
      for (std::size_t end = Text.find('\n'); end != std::string::npos; at = end + 1, end = Text.find('\n', at)) {
        if (std::regex_match(Text.substr(at, end - at), Pattern)) ++lines;
      }
      return lines;
    };
    std::size_t rects = 0;
    for (const TMetafileRecord& record : metafile.Records()) {
      rects += std::holds_alternative<TFillRectRecord>(record)
                   ? 1
                   : std::get<TFillRegionRecord>(record).Region.Rects().size();
    }
    EXPECT_EQ(count(content, std::regex("-?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ re")), rects);
    // An EPS rectangle in the band of the one before says only how far
    // after it and how wide.
    const std::size_t whole = count(epsText, std::regex("-?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ R"));
    const std::size_t inBand = count(epsText, std::regex("[0-9]+ [0-9]+ r"));
    EXPECT_EQ(whole + inBand, rects);
    EXPECT_GT(inBand, whole);
    // In units of a module where every rectangle is whole modules.
    const std::string unit = c.Unit ? std::string(c.Unit) : "";
    EXPECT_EQ(content.find(unit + " 0 0 " + unit + " 0 0 cm\n") != std::string::npos, c.Unit != nullptr) << content;
    EXPECT_EQ(epsText.find("\n" + unit + " " + unit + " scale\n") != std::string::npos, c.Unit != nullptr);
    // The background, then the modules and the corner line in the one dark
    // colour: two runs of colour, each filled once.
    EXPECT_EQ(count(content, std::regex("f")), 2u);
    EXPECT_EQ(count(epsText, std::regex("fill")), 2u);
    // The same picture gives the same bytes, and the cross-reference table
    // points at each object.
    std::vector<std::uint8_t> again;
    WritePdf(again, metafile);
    EXPECT_EQ(again, pdf);
    std::smatch start;
    ASSERT_TRUE(std::regex_search(pdfText, start, std::regex("startxref\n([0-9]+)\n%%EOF\n$")));
    EXPECT_EQ(pdfText.substr(std::stoul(start[1]), 4), "xref");
    EXPECT_TRUE(epsText.starts_with("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + std::string(c.Box) + "\n"))
        << epsText.substr(0, 80);
  }
}

TEST(PrintWriterTest, FitSideChoosesTheLargestDotSizeThatFits) {
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, test::kInitialText, 4);  // 33 modules
  const struct {
    std::int32_t FitSide;
    std::int32_t Corner;
    std::int32_t Scale;  // 0: refused
    double FitInches = 0;
  } cases[] = {
      {472, 0, 14},
      {33, 0, 1},
      {32, 0, 0},
      {35, 1, 1},
      {34, 1, 0},
      {3300, 0, 100},
      {3333, 0, 0},
      {3299, 0, 99},
      // Drawn to a length, any side can be had: the nearest dot size, 2 at
      // least.
      {32, 0, 2, 0.33},
      {34, 1, 2, 0.35},
      {66, 0, 2, 0.69},
      {3333, 0, 100, 34.7},
      {472, 0, 14, 4.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fit " << c.FitSide << " corner " << c.Corner << " inches " << c.FitInches);
    const TPictureSettings settings{
        .Scale = 4, .CornerThickness = c.Corner, .FitSide = c.FitSide, .FitInches = c.FitInches};
    if (c.Scale == 0) {
      EXPECT_THROW(FittedPictureSettings(symbol, settings), std::out_of_range);
      continue;
    }
    const TPictureSettings fitted = FittedPictureSettings(symbol, settings);
    EXPECT_EQ(fitted.Scale, c.Scale);
    EXPECT_EQ(fitted.FitSide, 0);
  }
}

// A side in inches draws svg, pdf and eps at it exactly; the raster formats
// and emf keep whole pixels, their files as without it.
TEST(PrintWriterTest, FitInchesSetsTheSizeOfVectorFormatsOnly) {
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, test::kInitialText, 4);  // 33 modules
  const TPictureSettings whole{.Scale = 4, .FitSide = 113};
  TPictureSettings exact = whole;
  exact.FitInches = 30 / 25.4;
  for (const TPictureFormatInfo& info : kPictureFormats) {
    SCOPED_TRACE(info.Name);
    std::vector<std::uint8_t> withInches, without;
    TVectorSink withSink(withInches), withoutSink(without);
    WriteSymbolPicture(withSink, symbol, info.Format, exact);
    WriteSymbolPicture(withoutSink, symbol, info.Format, whole);
    const std::string text(withInches.begin(), withInches.end());
    switch (info.Format) {
      case TPictureFormat::pfPdf: EXPECT_NE(text.find("/MediaBox [0 0 85.0394 85.0394]"), std::string::npos); break;
      case TPictureFormat::pfEps:
        EXPECT_NE(text.find("%%HiResBoundingBox: 0 0 85.0394 85.0394\n"), std::string::npos);
        break;
      case TPictureFormat::pfSvg:
        EXPECT_NE(text.find(" width=\"1.1811in\" height=\"1.1811in\""), std::string::npos);
        break;
      default: EXPECT_EQ(withInches, without);
    }
  }
  exact.FitInches = -1;
  std::vector<std::uint8_t> refused;
  TVectorSink refusedSink(refused);
  EXPECT_THROW(WriteSymbolPicture(refusedSink, symbol, TPictureFormat::pfPdf, exact), std::out_of_range);
}

}  // namespace
}  // namespace korvane
