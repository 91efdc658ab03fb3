// SymbolToBitmap, its band-by-band form, and SymbolToMetafile: exact sizes,
// module placement, corner bars, monochrome only for black on white.

#include "SymbolFixtures.h"

#include "render/drawing/QRGraphics.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace korvane {
namespace {

// Neither colour is black or white, so a picture drawn with this pair cannot pass as black on
// white.
constexpr TColor kYellow = RGB(255, 255, 0);
constexpr TColor kGreen = RGB(0, 128, 0);

// Right and Bottom are excluded, so a rectangle with equal edges holds no pixel. That lets the
// corner-0 case leave both bars empty.
bool Inside(const TRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// Horizontal runs of dark modules, row by row, left to right.
int CountRuns(const TQuillexQRCode& Symbol) {
  int runs = 0;
  for (std::int32_t r = 0; r < Symbol.Rows(); ++r) {
    for (std::int32_t c = 0; c < Symbol.Columns(); ++c) {
      // A run starts at a dark module whose left neighbour is light or absent: dark, dark, light,
      // dark counts as 2. The test for column 0 comes first, so column -1 is never asked for.
      if (Symbol.IsBlack(r, c) && (c == 0 || !Symbol.IsBlack(r, c - 1))) ++runs;
    }
  }
  return runs;
}

class SymbolPictureTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::EncodeSymbol(FSymbol, test::kInitialText, 4);
    // The table's sizes and the 33 in ExpectPicture hold only for this side: 25 modules plus a
    // quiet zone of 4 on both sides. A failed assertion here keeps the test body from running on
    // another symbol.
    ASSERT_EQ(FSymbol.Rows(), 33);
    ASSERT_EQ(FSymbol.Columns(), 33);
  }
  TQuillexQRCode FSymbol;
};

// The sizes and bars written out for the 33-module initial symbol.
struct TPictureCase {
  const char* Name;
  std::int32_t Scale, Corner;
  // 33 * Scale + 2 * Corner; for dot 3 and corner 5 that is 99 + 10 = 109.
  std::int32_t Side;
  // Bar1 runs down the right edge and Bar2 along the bottom, each from half the side rounded down:
  // 109 / 2 = 54. Bar1 ends at row 104, where Bar2 begins, so the two meet without overlapping.
  TRect Bar1, Bar2;
};

// The colour test takes entry 2 by its index and draws with dot 3 and corner 5, so that entry must
// keep its place and its values.
const TPictureCase kPictureCases[] = {
    {"dot 1, corner 1", 1, 1, 35, {34, 17, 35, 34}, {17, 34, 35, 35}},
    {"dot 10, corner 0", 10, 0, 330, {}, {}},
    {"dot 3, corner 5", 3, 5, 109, {104, 54, 109, 104}, {54, 104, 109, 109}},
};

// Module (c, r) covers (t + c * Scale, t + r * Scale) to the next module; the
// bars are dark; everything else is background.
void ExpectPicture(const TBitmap& Bitmap, const TQuillexQRCode& Symbol, const TPictureCase& c, TColor Back,
                   TColor Fore) {
  int wrong = 0;
  for (std::int32_t y = 0; y < Bitmap.Height(); ++y) {
    for (std::int32_t x = 0; x < Bitmap.Width(); ++x) {
      // Negative in the left and top margins. inSymbol must rule those out before the division,
      // because -1 / 3 is 0 in C++ and would land on module 0. With dot 3 and corner 5, x = 103
      // gives mx = 98, module 32, while x = 104 gives 99, just past the symbol.
      const std::int32_t mx = x - c.Corner, my = y - c.Corner;
      const bool inSymbol = mx >= 0 && my >= 0 && mx < 33 * c.Scale && my < 33 * c.Scale;
      const bool dark =
          inSymbol ? Symbol.IsBlack(my / c.Scale, mx / c.Scale) : Inside(c.Bar1, x, y) || Inside(c.Bar2, x, y);
      // wrong grows only on a mismatch, and just the first three are printed; the final check
      // still reports the full count without flooding the log.
      if (Bitmap.Pixel(x, y) != (dark ? Fore : Back) && ++wrong <= 3) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") should be " << (dark ? "dark" : "light");
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SymbolPictureTest, BitmapHasExactSizeAndPlacement) {
  for (const TPictureCase& c : kPictureCases) {
    SCOPED_TRACE(c.Name);
    TBitmap bitmap;
    SymbolToBitmap(bitmap, c.Scale, FSymbol, clWhite, clBlack, c.Corner);
    EXPECT_TRUE(bitmap.Monochrome());
    // The sizes are asserted first because ExpectPicture loops over the bitmap's own width and
    // height: a bitmap cut short would otherwise pass on the pixels it has.
    ASSERT_EQ(bitmap.Width(), c.Side);
    ASSERT_EQ(bitmap.Height(), c.Side);
    ExpectPicture(bitmap, FSymbol, c, clWhite, clBlack);
  }
}

TEST_F(SymbolPictureTest, OtherColoursGiveAColourBitmapDrawnTheSameWay) {
  // Both colours different, black and white swapped, and only the foreground different: none of
  // the three may come out monochrome.
  for (const auto& [back, fore] :
       {std::pair{kYellow, kGreen}, std::pair{clBlack, clWhite}, std::pair{clWhite, kGreen}}) {
    TBitmap bitmap;
    SymbolToBitmap(bitmap, 3, FSymbol, back, fore, 5);
    EXPECT_FALSE(bitmap.Monochrome());
    ExpectPicture(bitmap, FSymbol, kPictureCases[2], back, fore);
  }
}

TEST_F(SymbolPictureTest, BandsPutTogetherAreTheWholeBitmap) {
  TBitmap whole;
  SymbolToBitmap(whole, 3, FSymbol, clWhite, clBlack, 5);
  // 7-row bands start and end inside modules and inside the corner bars.
  for (std::int32_t first = 0; first < whole.Height(); first += 7) {
    TBitmap band;
    // With 109 rows the last of the 16 bands starts at row 105, so its rows 4 to 6 lie below the
    // picture. The band must still be 7 rows high.
    SymbolToBitmapBand(band, 3, FSymbol, clWhite, clBlack, 5, first, 7);
    ASSERT_EQ(band.Width(), whole.Width());
    ASSERT_EQ(band.Height(), 7);
    for (std::int32_t y = 0; y < 7; ++y) {
      for (std::int32_t x = 0; x < whole.Width(); ++x) {
        // Past the last row the band shows background.
        const TColor expected = first + y < whole.Height() ? whole.Pixel(x, first + y) : clWhite;
        ASSERT_EQ(band.Pixel(x, y), expected) << "row " << first + y << ", column " << x;
      }
    }
  }
}

TEST_F(SymbolPictureTest, RasterPictureDrawsTheSameBandsAsSymbolToBitmap) {
  const TRasterPicture picture = SymbolRasterPicture(FSymbol, 2, clWhite, clBlack, 1);
  // 33 * 2 + 2 * 1.
  EXPECT_EQ(picture.Width, 68);
  EXPECT_EQ(picture.Height, 68);
  EXPECT_EQ(picture.PixelFormat, TPixelFormat::pf1bit);
  TBitmap band, expected;
  // Row 30 is the second pixel row of module row 14, since (30 - 1) / 2 = 14 with remainder 1, so
  // this band also starts inside a module.
  picture.DrawBand(band, 30, 5);
  SymbolToBitmapBand(expected, 2, FSymbol, clWhite, clBlack, 1, 30, 5);
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 68; ++x) ASSERT_EQ(band.Pixel(x, y), expected.Pixel(x, y));
  }
  EXPECT_EQ(SymbolRasterPicture(FSymbol, 2, kYellow, kGreen, 1).PixelFormat, TPixelFormat::pf24bit);
}

TEST_F(SymbolPictureTest, MetafileHoldsBackgroundRunsAndBarsInDrawingOrder) {
  TMetafile metafile;
  SymbolToMetafile(metafile, 3, FSymbol, clWhite, clBlack, kDrawStretchedBitmap, 5);
  EXPECT_EQ(metafile.Width(), 109);
  EXPECT_EQ(metafile.Height(), 109);
  const auto& records = metafile.Records();
  // One background, one rectangle for each run of dark modules, and two bars, although the
  // stretched bitmap method was asked for. The loop below asserts the record type before std::get
  // relies on it.
  ASSERT_EQ(records.size(), static_cast<std::size_t>(1 + CountRuns(FSymbol) + 2));
  for (const TMetafileRecord& record : records) ASSERT_TRUE(std::holds_alternative<TFillRectRecord>(record));
  auto rect = [&](std::size_t i) { return std::get<TFillRectRecord>(records[i]); };
  EXPECT_EQ(rect(0).Rect, (TRect{0, 0, 109, 109}));
  EXPECT_EQ(rect(0).Color, clWhite);
  // Runs row by row from the top, each row left to right, each on whole modules.
  for (std::size_t i = 1; i + 2 < records.size(); ++i) {
    const TRect r = rect(i).Rect;
    EXPECT_EQ(rect(i).Color, clBlack);
    // Left edges fall on 5, 8, 11 and so on: the corner thickness plus whole modules of 3 pixels.
    EXPECT_EQ((r.Left - 5) % 3, 0);
    EXPECT_EQ(r.Height(), 3);
    if (i > 1) {
      const TRect p = rect(i - 1).Rect;
      // Within a row the next run must start strictly after the last one's right edge. Touching
      // edges would mean one run split in two.
      EXPECT_TRUE(r.Top > p.Top || (r.Top == p.Top && r.Left > p.Right)) << "record " << i;
    }
  }
  EXPECT_EQ(rect(records.size() - 2).Rect, (TRect{104, 54, 109, 104}));
  EXPECT_EQ(rect(records.size() - 1).Rect, (TRect{54, 104, 109, 109}));
}

TEST_F(SymbolPictureTest, MetafileWithRegionMethodHoldsOneRegionFill) {
  TMetafile metafile;
  SymbolToMetafile(metafile, 2, FSymbol, clWhite, clBlack, kDrawRegion, 1);
  const auto& records = metafile.Records();
  // Background, region, then the two bars.
  ASSERT_EQ(records.size(), 4u);
  const auto* region = std::get_if<TFillRegionRecord>(&records[1]);
  ASSERT_NE(region, nullptr);
  // The region keeps one rectangle for each run; joining equal runs of neighbouring rows would
  // give a smaller count.
  EXPECT_EQ(region->Region.Rects().size(), static_cast<std::size_t>(CountRuns(FSymbol)));
  EXPECT_EQ(region->Color, clBlack);
}

TEST_F(SymbolPictureTest, MetafileKeepsItsRecordsWhenDrawingRaises) {
  TMetafile metafile;
  SymbolToMetafile(metafile, 1, FSymbol, clWhite, clBlack, kDrawRectangles, 0);
  const std::size_t before = metafile.Records().size();
  try {
    TMetafileCanvas canvas(metafile);
    canvas.FillRect(TRect{0, 0, 5, 5});
    // Thrown while the canvas is alive, so its destructor runs during unwinding and must leave the
    // earlier records alone.
    throw std::runtime_error("drawing failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(metafile.Records().size(), before);
  {
    // The same drawing without an exception. The inner block ends the canvas before the count, and
    // its single record has then replaced the old ones.
    TMetafileCanvas canvas(metafile);
    canvas.FillRect(TRect{0, 0, 5, 5});
  }
  EXPECT_EQ(metafile.Records().size(), 1u);
}

TEST_F(SymbolPictureTest, ImpossibleSizesAreRefused) {
  TBitmap bitmap;
  EXPECT_THROW(SymbolToBitmap(bitmap, -1, FSymbol, clWhite, clBlack, 0), std::length_error);
  // 33 * INT32_MAX does not fit 32 bits, so the size has to be refused rather than wrapped.
  EXPECT_THROW(SymbolToBitmap(bitmap, INT32_MAX, FSymbol, clWhite, clBlack, 0), std::length_error);
  TMetafile metafile;
  // Here the dot size is valid and the corner alone is too large: 33 + 2 * INT32_MAX.
  EXPECT_THROW(SymbolToMetafile(metafile, 1, FSymbol, clWhite, clBlack, 1, INT32_MAX), std::length_error);
}

}  // namespace
}  // namespace korvane
