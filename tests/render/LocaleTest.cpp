// Numbers in the files whatever locale the process runs in. The window runs
// in the user's (Qt sets LC_ALL from the environment), where Russian and
// German write a decimal comma: every format written there gives the bytes
// it gives under "C", and the real readers draw the vector formats with
// their size and transparency, and zbar reads the symbol from them.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "CliOptions.h"
#include "encoders/Payloads.h"

#include "render/drawing/QRGraphics.h"
#include "render/files/DecimalText.h"
#include "render/writers/PictureFile.h"
#include "render/writers/SheetPdfWriter.h"
#include "render/writers/TrueTypeFont.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The locales with a decimal comma the tests run in (scripts/install-deps.sh
// generates them).
const char* const kCommaLocales[] = {"ru_RU.UTF-8", "de_DE.UTF-8"};

// The C library's and the C++ global locale set to Name for the object's
// life, "C" again after it.
class TProcessLocale final {
public:
  explicit TProcessLocale(const char* Name) {
    FSet = std::setlocale(LC_ALL, Name) != nullptr;
    if (FSet) std::locale::global(std::locale(Name));
  }
  ~TProcessLocale() {
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
  }
  TProcessLocale(const TProcessLocale&) = delete;
  TProcessLocale& operator=(const TProcessLocale&) = delete;
  bool Set() const { return FSet; }

private:
  bool FSet = false;
};

// Asserts that Locale is in force and writes a decimal comma, as the files
// must not.
#define ASSERT_COMMA_LOCALE(Locale, Name)                                                             \
  ASSERT_TRUE((Locale).Set()) << (Name) << " is not available: scripts/install-deps.sh generates it"; \
  {                                                                                                   \
    char probe[16];                                                                                   \
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);                                                  \
    ASSERT_STREQ(probe, "0,5") << (Name) << " writes no decimal comma: the test would prove nothing"; \
  }

std::vector<std::uint8_t> Written(const TQuillexQRCode& Symbol, TPictureFormat Format,
                                  const TPictureSettings& Settings) {
  std::vector<std::uint8_t> bytes;
  TVectorSink sink(bytes);
  WriteSymbolPicture(sink, Symbol, Format, Settings);
  return bytes;
}

// A picture in every format, see-through where the format allows it, at a
// resolution whose sizes have decimals (0.3 points a pixel, 0.0333 inch).
TPictureSettings SettingsFor(TPictureFormat Format) {
  TPictureSettings settings{.Scale = 3, .CornerThickness = 1, .Foreground = {0x10, 0x20, 0x60, 255}, .Dpi = 240};
  if (PictureFormatHasAlpha(Format)) settings.Background = {0xFF, 0xFF, 0xFF, 128};
  return settings;
}

const TPictureFormat kFormats[] = {TPictureFormat::pfBmp, TPictureFormat::pfEmf, TPictureFormat::pfJpeg,
                                   TPictureFormat::pfPng, TPictureFormat::pfSvg, TPictureFormat::pfPdf,
                                   TPictureFormat::pfEps};

TEST(LocaleTest, DecimalTextIsTheSameInEveryLocale) {
  struct TCase {
    double Value;
    int Decimals;
    const char* Text;
  };
  const TCase cases[] = {
      {181.5, 4, "181.5"},
      {0.75, 8, "0.75"},
      {128 / 255.0, 4, "0.502"},
      {72.0 / 300, 8, "0.24"},
      {2, 4, "2"},
      {-0.00001, 4, "0"},
      {0.00005, 4, "0.0001"},
      {1234567.25, 1, "1234567.2"},
      {1000 * 1901 / 2048.0, 0, "928"},
      {-3.5, 4, "-3.5"},
  };
  for (const char* name : kCommaLocales) {
    const TProcessLocale locale(name);
    ASSERT_COMMA_LOCALE(locale, name);
    for (const TCase& c : cases) EXPECT_EQ(DecimalText(c.Value, c.Decimals), c.Text) << name;
  }
  // The same correctly rounded digits printf gives in "C", ties to even.
  for (int i = 0; i < 20000; ++i) {
    const double value = i / 255.0 * 7.3 - 400;
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string expected = text;
    while (expected.back() == '0') expected.pop_back();
    if (expected.back() == '.') expected.pop_back();
    if (expected == "-0") expected = "0";
    ASSERT_EQ(DecimalText(value, 4), expected) << value;
  }
}

// Every writer gives the bytes of "C" in the comma locales.
TEST(LocaleTest, EveryFormatIsWrittenAsInTheCLocale) {
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, test::kInitialText, 4);
  for (const TPictureFormat format : kFormats) {
    SCOPED_TRACE(PictureFormatName(format));
    const std::vector<std::uint8_t> plain = Written(symbol, format, SettingsFor(format));
    for (const char* name : kCommaLocales) {
      const TProcessLocale locale(name);
      ASSERT_COMMA_LOCALE(locale, name);
      EXPECT_TRUE(Written(symbol, format, SettingsFor(format)) == plain) << name;
    }
  }
}

// What a reader makes of the pictures written in a comma locale: pdftoppm
// and Ghostscript draw the PDF and EPS at their size (before, the page was
// blank and Ghostscript stopped with /typecheck), the half-transparent
// background stays half transparent in the PDF and the SVG (before,
// rsvg-convert dropped fill-opacity="0,502"), and zbar reads them all.
TEST(LocaleTest, RealReadersDrawWhatIsWrittenInACommaLocale) {
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, test::kInitialText, 4);
  const test::TScratchFolder folder;
  const int dpi = 240;
  const int side = symbol.Columns() * 3 + 2;
  const std::vector<std::string> payload{test::kInitialPayload};
  for (const char* name : kCommaLocales) {
    SCOPED_TRACE(name);
    const TProcessLocale locale(name);
    ASSERT_COMMA_LOCALE(locale, name);
    for (const TPictureFormat format : {TPictureFormat::pfPdf, TPictureFormat::pfEps, TPictureFormat::pfSvg}) {
      SCOPED_TRACE(PictureFormatName(format));
      const auto path = folder / (std::string(name) + "." + PictureFormatName(format));
      SaveSymbolToFile(symbol, path, format, SettingsFor(format));
      if (format == TPictureFormat::pfSvg) {
        // 0.4208 inch wide, drawn at its pixels.
        const test::TRgbaImage drawn = test::RenderSvgRgba(path, dpi / 96.0);
        ASSERT_NEAR(drawn.Width, side, 1);
        // The quiet zone, inside the corner line.
        EXPECT_NEAR(drawn.Pixels[(5 * static_cast<std::size_t>(drawn.Width) + 5) * 4 + 3], 128, 2);
        EXPECT_EQ(test::DecodeWithZbar(test::GreyOf(drawn)), payload);
        continue;
      }
      const test::TRgbaImage drawn =
          format == TPictureFormat::pfPdf ? test::RenderPdf(path, dpi) : test::RenderEps(path, dpi);
      EXPECT_EQ(drawn.Width, side);
      EXPECT_EQ(drawn.Height, side);
      EXPECT_EQ(test::DecodeWithZbar(test::GreyOf(drawn)), payload);
      if (format == TPictureFormat::pfPdf) {
        const test::TRgbaImage seeThrough = test::RenderPdf(path, dpi, true);
        ASSERT_EQ(seeThrough.Width, side);
        EXPECT_NEAR(seeThrough.Pixels[(5 * static_cast<std::size_t>(side) + 5) * 4 + 3], 128, 2);
      }
    }
  }
}

// A label sheet written in a comma locale: the bytes of "C", and pdftoppm
// draws the symbol and the caption where they belong.
TEST(LocaleTest, LabelSheetIsWrittenAsInTheCLocale) {
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, test::kInitialText, 4);
  TMetafile picture;
  SymbolToMetafile(picture, 3, symbol, clWhite, clBlack, kDrawRectangles, 0);
  const TTrueTypeFont font = TTrueTypeFont::FromFile(KORVANE_CAPTION_FONT);
  // A page of 100.5 x 70.25 points, the symbol at 0.45 points a dot.
  const auto sheet = [&] {
    std::vector<std::uint8_t> bytes;
    TVectorSink sink(bytes);
    TSheetPdfWriter writer(sink, 100.5 * 4, 70.25 * 4, &font);
    writer.AddPicture(picture, 10.25, 12.5, 0.45 * 2);
    writer.AddCaption(U"Коронавирус 1,5", 120.5, 260.75, 9.5);
    writer.Finish();
    return bytes;
  };
  const std::vector<std::uint8_t> plain = sheet();
  const test::TScratchFolder folder;
  for (const char* name : kCommaLocales) {
    SCOPED_TRACE(name);
    const TProcessLocale locale(name);
    ASSERT_COMMA_LOCALE(locale, name);
    const std::vector<std::uint8_t> bytes = sheet();
    EXPECT_TRUE(bytes == plain);
    const auto path = folder / (std::string(name) + ".pdf");
    test::WriteFileBytes(path, bytes);
    const test::TRgbaImage page = test::RenderPdfPage(path, 160, 1);
    EXPECT_NEAR(page.Width, 893, 1);  // 402 points at 160 dots an inch
    EXPECT_EQ(test::DecodeWithZbar(test::GreyOf(page)), std::vector<std::string>{test::kInitialPayload});
  }
}

// Decimals the user types are read with a point in every locale: strtod
// took the comma there and stopped at the point, so that "1.5in" was an
// inch and a latitude of 90.5 was taken as 90.
TEST(LocaleTest, DecimalsAreReadWithAPoint) {
  for (const char* name : kCommaLocales) {
    SCOPED_TRACE(name);
    const TProcessLocale locale(name);
    ASSERT_COMMA_LOCALE(locale, name);
    const cli::TParseResult parsed = cli::ParseArguments({"-o", "a.png", "--size", "1.5in", "--dpi", "200", "x"});
    const auto* options = std::get_if<cli::TCliOptions>(&parsed);
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->Picture);
    EXPECT_EQ(options->Picture->FitSide, 300);
    EXPECT_EQ(GeoPayload({"55.7558", "+37.6173", "-0.5"}), "geo:55.7558,+37.6173,-0.5");
    EXPECT_THROW(GeoPayload({"90.5", "0", ""}), EInvalidPayload);
  }
}

}  // namespace
}  // namespace korvane
