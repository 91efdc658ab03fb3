// The EMF writer: the records of the file, read field by field, and the
// symbol read back after a real reader (emf2svg, then librsvg) drew it.

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/drawing/QRGraphics.h"
#include "render/writers/EmfWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace korvane {
namespace {

// Reads an EMF file back as a chain of records and compares it with the metafile it was written
// from. The fixture turns a symbol into a TMetafile and then into bytes; Records splits those
// bytes by the size stored in each record, and the tests read fields at fixed offsets through U32,
// I32 and RectAt. One test replays the brush records in file order, because a fill names no colour
// and depends on the brush selected before it. The last one hands the file to an outside renderer
// and decodes the symbol from the picture.
struct TEmfRecord {
  std::uint32_t Type = 0;
  std::size_t Offset = 0;  // of the record in the file
  // Counts the 8 bytes of type and size too, so Offset + Size is where the next record starts.
  std::uint32_t Size = 0;
};

// Lowest byte first: 20 45 4D 46 in hex reads as 0x464D4520. The at() calls throw on a truncated
// file instead of reading past its end.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | b.at(at + 3) << 24);
}
// The same 32 bits taken as signed, so FF FF FF FF is -1.
std::int32_t I32(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }
TRect RectAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return TRect{I32(b, at), I32(b, at + 4), I32(b, at + 8), I32(b, at + 12)};
}

// The records in file order; fails the test when the sizes do not chain up
// to the end of the file exactly.
std::vector<TEmfRecord> Records(const std::vector<std::uint8_t>& File) {
  std::vector<TEmfRecord> records;
  std::size_t at = 0;
  // Type and size take 8 bytes, so a shorter tail ends the loop and is caught by the comparison
  // with the file size.
  while (at + 8 <= File.size()) {
    TEmfRecord r{U32(File, at), at, U32(File, at + 4)};
    EXPECT_EQ(r.Size % 4, 0u) << "record at " << at;
    EXPECT_GE(r.Size, 8u);
    // A size of 0 would never advance and loop forever. The checks here are EXPECT, as a fatal
    // ASSERT cannot be used in a function that returns a value.
    if (r.Size < 8) break;
    records.push_back(r);
    at += r.Size;
  }
  EXPECT_EQ(at, File.size());
  return records;
}

class EmfWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::EncodeSymbol(FSymbol, test::kInitialText, 4);
    // The symbol has 33 modules, so scale 4 and a corner line of 1 on both sides give 33 * 4 + 2 =
    // 134 units, the size the tests below rely on.
    SymbolToMetafile(FMetafile, 4, FSymbol, clWhite, clBlack, kDrawStretchedBitmap, 1);
    WriteEmf(FFile, FMetafile);
  }
  TQuillexQRCode FSymbol;
  TMetafile FMetafile;
  std::vector<std::uint8_t> FFile;
};

TEST_F(EmfWriterTest, HeaderDescribesTheFileAndThePicture) {
  const auto records = Records(FFile);
  ASSERT_GE(records.size(), 2u);
  ASSERT_EQ(records.front().Type, EMR_HEADER);
  ASSERT_EQ(records.front().Size, 108u);
  EXPECT_EQ(RectAt(FFile, 8), (TRect{0, 0, 133, 133}));     // Bounds, inclusive
  EXPECT_EQ(RectAt(FFile, 24), (TRect{0, 0, 3544, 3544}));  // Frame: 134 px at 96 per inch = 35.45 mm
  EXPECT_EQ(U32(FFile, 40), 0x464D4520u);                   // " EMF"
  EXPECT_EQ(U32(FFile, 44), 0x00010000u);
  EXPECT_EQ(U32(FFile, 48), FFile.size());    // Bytes
  EXPECT_EQ(U32(FFile, 52), records.size());  // Records
  // The handle count is 16 bits wide; the mask drops the field that shares this word.
  EXPECT_EQ(U32(FFile, 56) & 0xFFFF, 3u);     // Handles: brushes 1 and 2, plus 0
  // Device and Millimeters: the same pitch on both axes.
  EXPECT_EQ(I32(FFile, 72) * I32(FFile, 84), I32(FFile, 76) * I32(FFile, 80));
  EXPECT_EQ(records.back().Type, EMR_EOF);
  EXPECT_EQ(records.back().Size, 20u);
}

TEST_F(EmfWriterTest, EveryRectangleIsAPatCopyWithItsOwnColoursBrush) {
  std::map<std::uint32_t, TColor> brushes;  // object index -> colour
  // Carried from record to record, like the current brush of a device context.
  std::uint32_t selected = 0;
  std::vector<std::pair<TRect, TColor>> fills;
  for (const TEmfRecord& r : Records(FFile)) {
    const std::size_t f = r.Offset + 8;  // first field
    switch (r.Type) {
      case EMR_CREATEBRUSHINDIRECT: {
        EXPECT_EQ(U32(FFile, f + 4), 0u);                  // solid
        const std::uint32_t colorRef = U32(FFile, f + 8);  // red, green, blue, 0
        EXPECT_EQ(colorRef >> 24, 0u);
        // A brush is known from here until its delete record, so an index may be used again after
        // that.
        brushes[U32(FFile, f)] = RGB(static_cast<std::uint8_t>(colorRef), static_cast<std::uint8_t>(colorRef >> 8),
                                     static_cast<std::uint8_t>(colorRef >> 16));
        break;
      }
      case EMR_SELECTOBJECT: selected = U32(FFile, f); break;
      case EMR_DELETEOBJECT:
        // Something else has to be selected before a brush is deleted.
        EXPECT_NE(U32(FFile, f), selected) << "a selected brush is deleted";
        EXPECT_EQ(brushes.erase(U32(FFile, f)), 1u);
        break;
      case EMR_BITBLT: {
        EXPECT_EQ(r.Size, 100u);
        const TRect bounds = RectAt(FFile, f);
        // The record stores position and size, while TRect holds edges: left 5 and width 10 give
        // right 15, and the inclusive bounds then end at 14.
        const TRect rect{I32(FFile, f + 16), I32(FFile, f + 20), I32(FFile, f + 16) + I32(FFile, f + 24),
                         I32(FFile, f + 20) + I32(FFile, f + 28)};
        EXPECT_EQ(bounds, (TRect{rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1}));
        EXPECT_EQ(U32(FFile, f + 32), 0x00F00021u);                 // PATCOPY
        EXPECT_EQ(std::bit_cast<float>(U32(FFile, f + 44)), 1.0f);  // XformSrc eM11
        EXPECT_EQ(U32(FFile, f + 76), 0u);                          // no source bitmap
        // Fatal, because brushes[selected] would otherwise insert a default colour for an unknown
        // index.
        ASSERT_EQ(brushes.count(selected), 1u);
        fills.emplace_back(rect, brushes[selected]);
        break;
      }
      default: break;
    }
  }
  EXPECT_TRUE(brushes.empty()) << "every brush is deleted at the end";
  const auto& records = FMetafile.Records();
  ASSERT_EQ(fills.size(), records.size());
  for (std::size_t i = 0; i < fills.size(); ++i) {
    // std::get throws if the record is of another kind, so this also requires that the metafile
    // consists of rectangle fills alone.
    const auto& record = std::get<TFillRectRecord>(records[i]);
    EXPECT_EQ(fills[i].first, record.Rect) << "fill " << i;
    EXPECT_EQ(fills[i].second, record.Color) << "fill " << i;
  }
}

TEST_F(EmfWriterTest, RegionFillListsEveryRectangle) {
  TMetafile metafile;
  SymbolToMetafile(metafile, 2, FSymbol, clWhite, clBlack, kDrawRegion, 0);
  // Record 0 is the background; with a corner of 0 no bars follow the region.
  const auto& region = std::get<TFillRegionRecord>(metafile.Records()[1]).Region;
  std::vector<std::uint8_t> file;
  WriteEmf(file, metafile);
  int regions = 0;
  for (const TEmfRecord& r : Records(file)) {
    if (r.Type != EMR_FILLRGN) continue;
    ++regions;
    const std::size_t f = r.Offset + 8;
    // The region data starts 24 bytes into the fields, and its rectangle count 8 bytes further on.
    const std::uint32_t count = U32(file, f + 24 + 8);
    // Fatal, since the loop below uses the count from the file to index the region's own list.
    ASSERT_EQ(count, region.Rects().size());
    // A header of 32 bytes and 16 for each rectangle: 3 rectangles make 80.
    EXPECT_EQ(U32(file, f + 16), 32 + 16 * count);  // cbRgnData
    EXPECT_EQ(RectAt(file, f + 24 + 16), region.Bounds());
    for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(RectAt(file, f + 24 + 32 + 16 * i), region.Rects()[i]);
  }
  // Without this a file with no region record would pass, as the loop would skip everything.
  EXPECT_EQ(regions, 1);
}

TEST_F(EmfWriterTest, RealReaderDrawsTheSymbol) {
  test::TScratchFolder folder;
  test::WriteFileBytes(folder / "qr.emf", FFile);
  const test::TGreyImage image = test::RenderEmf(folder / "qr.emf", 134, 134);
  ASSERT_EQ(image.Width, 134);
  ASSERT_EQ(image.Height, 134);
  // The corner bars are drawn too: (133, 67) is in the vertical one, (67, 133) in the horizontal one.
  EXPECT_LT(image.Pixels[67 * 134 + 133], 64);
  // The modules cover 1 to 133, whose middle is 67, so both pixels are where their bars begin.
  // Below 64 counts as dark, which leaves room for smoothing by the renderer.
  EXPECT_LT(image.Pixels[133 * 134 + 67], 64);
  EXPECT_EQ(test::DecodeWithZbar(image), std::vector<std::string>{test::kInitialPayload});
}

}  // namespace
}  // namespace korvane
