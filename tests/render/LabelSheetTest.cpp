// Label sheets: the layout's cells and dots, the caption font read by hand,
// and captions shortened to their cells.

#include "render/drawing/LabelSheet.h"
#include "render/writers/SheetPdfWriter.h"
#include "render/writers/TrueTypeFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Whatever the paper, grid, margins and resolution, a picture of the room's
// size placed in any cell lies within that cell's dots (below the caption
// line, when there is one), so that neighbours never share a dot.
TEST(LabelSheetTest, PicturesOfTheRoomStayInTheirCells) {
  const TSheetSettings sheets[] = {
      {kPaperA4, {}, 3, 8, 300, false},
      {kPaperA4, {}, 3, 8, 96, true},
      {kPaperLetter, {10, 10, 10, 10}, 2, 5, 600, true},
      {{100, 60}, {3, 5, 7, 9}, 7, 3, 203, false},
      {{100, 60}, {0.3, 0.7, 0.1, 0.9}, 13, 11, 1200, true},
  };
  for (const TSheetSettings& sheet : sheets) {
    SCOPED_TRACE(std::to_string(sheet.Columns) + "x" + std::to_string(sheet.Rows) + " at " + std::to_string(sheet.Dpi));
    const TSheetLayout layout(sheet);
    ASSERT_GT(layout.RoomWidth(), 0);
    ASSERT_GT(layout.RoomHeight(), 0);
    const double dots = sheet.Dpi / 72.0;
    for (std::size_t i = 0; i < layout.CellsPerPage(); ++i) {
      const TSheetRect cell = layout.Cell(i);
      const TDotPoint at = layout.Place(i, layout.RoomWidth(), layout.RoomHeight());
      const double bottom = cell.Top + cell.Height - (sheet.Captions ? kCaptionLine : 0);
      EXPECT_GE(static_cast<double>(at.X), cell.Left * dots - 1e-6) << i;
      EXPECT_LE(static_cast<double>(at.X + layout.RoomWidth()), (cell.Left + cell.Width) * dots + 1e-6) << i;
      EXPECT_GE(static_cast<double>(at.Y), cell.Top * dots - 1e-6) << i;
      EXPECT_LE(static_cast<double>(at.Y + layout.RoomHeight()), bottom * dots + 1e-6) << i;
      // Not a dot more: some cell has no room for a wider or taller picture.
    }
    bool widerFitsEverywhere = true;
    bool tallerFitsEverywhere = true;
    for (std::size_t i = 0; i < layout.CellsPerPage(); ++i) {
      const TSheetRect cell = layout.Cell(i);
      const double bottom = cell.Top + cell.Height - (sheet.Captions ? kCaptionLine : 0);
      widerFitsEverywhere &= std::floor((cell.Left + cell.Width) * dots + 1e-6) - std::ceil(cell.Left * dots - 1e-6) >=
                             static_cast<double>(layout.RoomWidth() + 1);
      tallerFitsEverywhere &= std::floor(bottom * dots + 1e-6) - std::ceil(cell.Top * dots - 1e-6) >=
                              static_cast<double>(layout.RoomHeight() + 1);
    }
    EXPECT_FALSE(widerFitsEverywhere);
    EXPECT_FALSE(tallerFitsEverywhere);
  }
}

TEST(LabelSheetTest, CellsInReadingOrderPageAfterPage) {
  const TSheetLayout layout({kPaperA4, {10, 20, 30, 40}, 3, 8, 300, false});
  EXPECT_EQ(layout.CellsPerPage(), 24u);
  const double mm = kPointsPerMillimetre;
  const TSheetRect first = layout.Cell(0);
  EXPECT_NEAR(first.Left, 40 * mm, 1e-9);
  EXPECT_NEAR(first.Top, 10 * mm, 1e-9);
  EXPECT_NEAR(first.Width, 50 * mm, 1e-9);       // (210 - 20 - 40) / 3
  EXPECT_NEAR(first.Height, 32.125 * mm, 1e-9);  // (297 - 10 - 30) / 8
  const TSheetRect third = layout.Cell(2);
  EXPECT_NEAR(third.Left, 140 * mm, 1e-9);
  EXPECT_NEAR(third.Top, first.Top, 1e-9);
  EXPECT_NEAR(layout.Cell(3).Top, 10 * mm + first.Height, 1e-9);
  EXPECT_NEAR(layout.Cell(3).Left, first.Left, 1e-9);
  // The 25th label is where the first was, on the next page.
  EXPECT_NEAR(layout.Cell(24).Left, first.Left, 1e-9);
  EXPECT_NEAR(layout.Cell(24).Top, first.Top, 1e-9);
}

TEST(LabelSheetTest, LargestFittingScale) {
  const struct {
    std::int32_t Modules, Corner;
    std::int64_t Width, Height, Scale;
  } cases[] = {
      {29, 0, 290, 300, 10}, {29, 0, 300, 289, 9}, {29, 0, 28, 100, 0},  {29, 0, 29, 29, 1},
      {29, 2, 33, 33, 1},    {29, 2, 32, 33, 0},   {41, 0, 826, 395, 9}, {0, 0, 100, 100, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LargestFittingScale(c.Modules, c.Modules, c.Corner, c.Width, c.Height), c.Scale)
        << c.Modules << " modules in " << c.Width << " x " << c.Height;
  }
}

class CaptionFontTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Font = new TTrueTypeFont(TTrueTypeFont::FromFile(KORVANE_CAPTION_FONT)); }
  static void TearDownTestSuite() {
    delete Font;
    Font = nullptr;
  }
  static inline TTrueTypeFont* Font = nullptr;
};

TEST_F(CaptionFontTest, GlyphsAndWidthsOfLatinAndCyrillic) {
  EXPECT_EQ(Font->PostScriptName(), "DejaVuSans");
  EXPECT_EQ(Font->UnitsPerEm(), 2048);
  for (const char32_t c : std::u32string(U"AzЖжЁё№…")) {
    EXPECT_NE(Font->GlyphOf(c), 0) << static_cast<std::uint32_t>(c);
    EXPECT_GT(Font->Advance(Font->GlyphOf(c)), 0) << static_cast<std::uint32_t>(c);
  }
  EXPECT_NE(Font->GlyphOf(U'Ж'), Font->GlyphOf(U'ж'));
  // A private-use character has no glyph: the missing-character box.
  EXPECT_EQ(Font->GlyphOf(U'\uE000'), 0);
  // Wide and narrow letters differ.
  EXPECT_GT(Font->Advance(Font->GlyphOf(U'Ш')), Font->Advance(Font->GlyphOf(U'i')));
}

TEST_F(CaptionFontTest, SubsetKeepsTheGlyphsAtTheirNumbers) {
  const std::uint16_t zhe = Font->GlyphOf(U'Ж');
  const std::uint16_t a = Font->GlyphOf(U'A');
  const std::vector<std::uint8_t> subset = Font->Subset({zhe, a});
  EXPECT_LT(subset.size(), 100'000u);
  const TTrueTypeFont small(subset);
  EXPECT_EQ(small.GlyphCount(), Font->GlyphCount());
  EXPECT_EQ(small.Advance(zhe), Font->Advance(zhe));
  EXPECT_EQ(small.Advance(a), Font->Advance(a));
  EXPECT_EQ(small.UnitsPerEm(), Font->UnitsPerEm());
  // Every table's checksum and the whole file's add up as a font's must.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < subset.size(); i += 4) {
    sum += static_cast<std::uint32_t>(subset[i]) << 24 | static_cast<std::uint32_t>(subset[i + 1]) << 16 |
           static_cast<std::uint32_t>(subset[i + 2]) << 8 | subset[i + 3];
  }
  EXPECT_EQ(sum, 0xB1B0AFBAu);
}

TEST(TrueTypeFontTest, RefusesWhatIsNoTrueTypeFont) {
  EXPECT_THROW(TTrueTypeFont(std::vector<std::uint8_t>{}), ETrueTypeFontError);
  EXPECT_THROW(TTrueTypeFont(std::vector<std::uint8_t>(64, 0)), ETrueTypeFontError);
  // A table directory pointing beyond the file.
  std::vector<std::uint8_t> header = {0,   1,   0, 0, 0, 1, 0, 16, 0, 0, 0, 0, 'h', 'e',
                                      'a', 'd', 0, 0, 0, 0, 0, 0,  1, 0, 0, 0, 0,   54};
  EXPECT_THROW(TTrueTypeFont{header}, ETrueTypeFontError);
  EXPECT_THROW(TTrueTypeFont::FromFile("/nonexistent/font.ttf"), ETrueTypeFontError);
  if (std::FILE* file = std::fopen(KORVANE_CAPTION_FONT, "rb")) {
    std::vector<std::uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    EXPECT_THROW(TTrueTypeFont{bytes}, ETrueTypeFontError) << "a font cut short";
  }
}

TEST_F(CaptionFontTest, CaptionsAreShortenedToTheirWidth) {
  const std::u32string text = U"Склад №3, полка 12";
  const double width = CaptionWidth(*Font, text, 8);
  EXPECT_GT(width, 50);
  EXPECT_LT(width, 90);
  const struct {
    double Width;
    std::u32string Expected;
  } cases[] = {
      {width, text},
      {width + 10, text},
      // "…" is wider than "2": "1" goes too, and the space before it.
      {width - 0.01, U"Склад №3, полка…"},
      // A space before the ellipsis is dropped.
      {CaptionWidth(*Font, U"Склад №3, …", 8) + 0.01, U"Склад №3,…"},
      {CaptionWidth(*Font, U"…", 8), U"…"},
      {1, U"…"},
  };
  for (const auto& c : cases) {
    const std::u32string fitted = FittedCaption(*Font, text, 8, c.Width);
    EXPECT_TRUE(fitted == c.Expected) << c.Width << " gives " << fitted.size() << " characters";
    if (fitted.size() > 1) {
      EXPECT_LE(CaptionWidth(*Font, fitted, 8), c.Width);
    }
  }
  // Tabs and line ends print as spaces.
  EXPECT_TRUE(FittedCaption(*Font, U"a\tb", 8, 100) == U"a b");
}

}  // namespace
}  // namespace korvane
