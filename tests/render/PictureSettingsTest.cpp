// Colours, alpha and resolution of saved pictures, read back out of each
// format by the libraries (or the bytes) that define it.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/writers/PictureFile.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Writes the symbol into memory with chosen colours, alpha and resolution, then finds those
// settings again: at fixed offsets for BMP, in chunks and decoded pixels for PNG, by decoding for
// JPEG, and by searching the text or bytes for SVG and EMF. Write produces each file, and Settings
// fixes the scale at kScale, so the 33 modules, quiet zone included, are 264 pixels wide and
// DarkPixel can name a pixel known to be dark. Settings that a format cannot hold must raise an
// error instead.
constexpr std::int32_t kScale = 8;
// The three channels of each colour differ, so a writer that swaps red and blue is caught.
constexpr TColor kNavy{0x20, 0x30, 0x80, 0xFF};
constexpr TColor kYellow{0xF0, 0xE0, 0x10, 0xFF};

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& File, std::size_t At) {
  return std::uint32_t{File.at(At)} << 24 | std::uint32_t{File.at(At + 1)} << 16 | std::uint32_t{File.at(At + 2)} << 8 |
         File.at(At + 3);
}
// Each byte is widened to 32 bits before its shift; left as an int, a top byte of 0x80 or more
// would reach the sign bit. A file that is too short makes at() throw.
std::uint32_t LittleEndian32(const std::vector<std::uint8_t>& File, std::size_t At) {
  return File.at(At) | std::uint32_t{File.at(At + 1)} << 8 | std::uint32_t{File.at(At + 2)} << 16 |
         std::uint32_t{File.at(At + 3)} << 24;
}

// The data of the first PNG chunk of Type, if any.
std::optional<std::vector<std::uint8_t>> PngChunk(const std::vector<std::uint8_t>& File, const std::string& Type) {
  // Starts after the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the data and 4 of
  // checksum, so IHDR with its 13 bytes of data begins at 8 and the next chunk at 8 + 12 + 13 =
  // 33.
  for (std::size_t at = 8; at + 12 <= File.size();) {
    const std::uint32_t length = BigEndian32(File, at);
    if (std::string(File.begin() + static_cast<std::ptrdiff_t>(at + 4),
                    File.begin() + static_cast<std::ptrdiff_t>(at + 8)) == Type) {
      return std::vector<std::uint8_t>(File.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                       File.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + length;
  }
  return std::nullopt;
}

class PictureSettingsTest : public ::testing::Test {
protected:
  void SetUp() override { test::EncodeSymbol(FSymbol, test::kInitialText, 4); }

  std::vector<std::uint8_t> Write(TPictureFormat Format, const TPictureSettings& Settings) const {
    std::vector<std::uint8_t> file;
    TVectorSink sink(file);
    WriteSymbolPicture(sink, FSymbol, Format, Settings);
    return file;
  }
  static TPictureSettings Settings(TColor Foreground, TColor Background, std::int32_t Dpi) {
    TPictureSettings settings;
    settings.Scale = kScale;
    settings.Foreground = Foreground;
    settings.Background = Background;
    settings.Dpi = Dpi;
    return settings;
  }

  // A pixel in the quiet zone and one in the middle of the top-left finder
  // pattern's dark centre.
  static constexpr std::size_t kLightPixel = 0;
  static std::size_t DarkPixel(int Width) {
    // Past 4 quiet modules, the middle of the finder pattern is 3 modules further, so module 7
    // counted from 0, and its middle is 7 * 8 + 4 = 60 pixels across and down. At width 264 the
    // index is 60 * 264 + 60 = 15900, in pixels; callers multiply it by the bytes of a pixel.
    return static_cast<std::size_t>((7 * kScale + 4) * Width + 7 * kScale + 4);
  }

  TQuillexQRCode FSymbol;
};

TEST_F(PictureSettingsTest, BmpKeepsOneBitWithBothColoursInItsPalette) {
  const std::vector<std::uint8_t> file = Write(TPictureFormat::pfBmp, Settings(kNavy, kYellow, 300));
  EXPECT_EQ(file.at(28), 1) << "bits a pixel";
  // 300 divided by 0.0254 metres to the inch is 11811.02, stored as a whole number. The two
  // headers take 14 + 40 bytes, so the two palette entries checked below fill bytes 54 to 61.
  EXPECT_EQ(LittleEndian32(file, 38), 11811u) << "300 pixels per inch";
  EXPECT_EQ(LittleEndian32(file, 42), 11811u);
  // RGBQUAD entries (blue, green, red, 0): 0 the foreground, 1 the background.
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54, file.begin() + 62),
            (std::vector<std::uint8_t>{0x80, 0x30, 0x20, 0, 0x10, 0xE0, 0xF0, 0}));
  EXPECT_EQ(test::DecodeWithZbar(test::ReadBmp(file)), std::vector<std::string>{test::kInitialPayload});
}

TEST_F(PictureSettingsTest, PngHoldsColoursAlphaAndResolution) {
  struct TCase {
    TColor Foreground;
    TColor Background;
    std::int32_t Dpi;
    bool Transparency;  // a tRNS chunk
  };
  // Besides the colours, the rows cover 1 and 10000, the two ends of the accepted resolutions.
  const TCase cases[] = {
      {kNavy, kYellow, 300, false},
      {TColor{0, 0, 0, 0xFF}, TColor{0xFF, 0xFF, 0xFF, 0x00}, 96, true},  // transparent background
      {TColor{0x20, 0x30, 0x80, 0x80}, kYellow, 1, true},
      {clWhite, clBlack, 10000, false},  // light on dark
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "dpi " << c.Dpi);
    const std::vector<std::uint8_t> file = Write(TPictureFormat::pfPng, Settings(c.Foreground, c.Background, c.Dpi));
    const test::TRgbaImage image = test::ReadPngRgba(file);
    const auto pixel = [&](std::size_t Index) {
      const std::uint8_t* p = &image.Pixels.at(4 * Index);
      return TColor{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(kLightPixel), c.Background);
    EXPECT_EQ(pixel(DarkPixel(image.Width)), c.Foreground);
    EXPECT_EQ(PngChunk(file, "tRNS").has_value(), c.Transparency);
    const auto phys = PngChunk(file, "pHYs");
    ASSERT_TRUE(phys.has_value());
    // PixelsPerMetre gives the expected value too, so this checks where and how it is stored; the
    // BMP test pins the conversion itself with a literal number.
    EXPECT_EQ(BigEndian32(*phys, 0), static_cast<std::uint32_t>(PixelsPerMetre(c.Dpi)));
    EXPECT_EQ(BigEndian32(*phys, 4), static_cast<std::uint32_t>(PixelsPerMetre(c.Dpi)));
    EXPECT_EQ(phys->at(8), 1) << "unit: the metre";
  }
  // Dark on light still reads as a QR Code.
  EXPECT_EQ(test::DecodeWithZbar(test::ReadPng(Write(TPictureFormat::pfPng, Settings(kNavy, kYellow, 300)))),
            std::vector<std::string>{test::kInitialPayload});
}

TEST_F(PictureSettingsTest, JpegHoldsColoursAndDensity) {
  const std::vector<std::uint8_t> file = Write(TPictureFormat::pfJpeg, Settings(kNavy, kYellow, 600));
  test::TJpegFacts facts;
  test::ReadJpeg(file, &facts);
  EXPECT_EQ(facts.DensityUnit, 1);
  EXPECT_EQ(facts.XDensity, 600);
  EXPECT_EQ(facts.YDensity, 600);
  const test::TRgbaImage image = test::ReadJpegRgb(file);
  // JPEG is lossy, so each channel may be off by up to 16. The dark sample lies about 12 pixels
  // from each edge of its 24-pixel centre square, away from the blur there.
  const auto near = [&](std::size_t Index, const TColor& Expected) {
    const std::uint8_t* p = &image.Pixels.at(3 * Index);
    return std::abs(p[0] - Expected.Red) <= 16 && std::abs(p[1] - Expected.Green) <= 16 &&
           std::abs(p[2] - Expected.Blue) <= 16;
  };
  EXPECT_TRUE(near(kLightPixel, kYellow));
  EXPECT_TRUE(near(DarkPixel(image.Width), kNavy));
}

TEST_F(PictureSettingsTest, SvgHoldsColoursOpacityAndPhysicalSize) {
  const std::vector<std::uint8_t> file =
      Write(TPictureFormat::pfSvg, Settings(TColor{0x20, 0x30, 0x80, 0x80}, TColor{0xF0, 0xE0, 0x10, 0}, 300));
  const std::string svg(file.begin(), file.end());
  // 33 modules of 8 pixels at 300 pixels per inch.
  EXPECT_TRUE(std::regex_search(svg, std::regex("width=\"0.88in\" height=\"0.88in\" viewBox=\"\\S+ \\S+ 264 264\"")))
      << svg.substr(0, 300);
  EXPECT_NE(svg.find("<path fill=\"#f0e010\" fill-opacity=\"0\""), std::string::npos);
  // Alpha 0x80 is 128 / 255 = 0.50196, written with three decimals.
  EXPECT_NE(svg.find("<path stroke=\"#203080\" stroke-opacity=\"0.502\""), std::string::npos);
  const std::string opaque = [&] {
    const std::vector<std::uint8_t> bytes = Write(TPictureFormat::pfSvg, Settings(kNavy, kYellow, 96));
    return std::string(bytes.begin(), bytes.end());
  }();
  // At 96 the size has no unit, because an SVG user unit is already 1/96 inch.
  EXPECT_NE(opaque.find("width=\"264\" height=\"264\""), std::string::npos);
  EXPECT_EQ(opaque.find("opacity"), std::string::npos);
}

TEST_F(PictureSettingsTest, EmfPaintsWithBothColours) {
  const std::vector<std::uint8_t> file = Write(TPictureFormat::pfEmf, Settings(kNavy, kYellow, 96));
  const auto holds = [&](std::vector<std::uint8_t> ColorRef) {
    return std::search(file.begin(), file.end(), ColorRef.begin(), ColorRef.end()) != file.end();
  };
  EXPECT_TRUE(holds({0x20, 0x30, 0x80, 0x00}));  // COLORREF: red, green, blue, 0
  EXPECT_TRUE(holds({0xF0, 0xE0, 0x10, 0x00}));
  EXPECT_FALSE(holds({0xFF, 0xFF, 0xFF, 0x00}));
}

TEST_F(PictureSettingsTest, RefusesAlphaWithoutTransparencyAndResolutionOutOfRange) {
  // Alpha 0xFE is one step below opaque, so even that must be refused rather than rounded up.
  const TPictureSettings translucent = Settings(kNavy, TColor{0xFF, 0xFF, 0xFF, 0xFE}, 96);
  for (TPictureFormat format : {TPictureFormat::pfBmp, TPictureFormat::pfJpeg, TPictureFormat::pfEmf}) {
    EXPECT_THROW(Write(format, translucent), std::invalid_argument) << PictureFormatName(format);
  }
  for (TPictureFormat format : {TPictureFormat::pfPng, TPictureFormat::pfSvg}) {
    EXPECT_NO_THROW(Write(format, translucent)) << PictureFormatName(format);
  }
  for (std::int32_t dpi : {0, -96, 10001}) {
    EXPECT_THROW(Write(TPictureFormat::pfPng, Settings(clBlack, clWhite, dpi)), std::out_of_range) << dpi;
  }
}

}  // namespace
}  // namespace korvane
