#include "EmfWriter.h"

#include "LittleEndian.h"

#include "render/files/SaveError.h"

#include <bit>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace korvane {

namespace {

// A COLORREF: red in the lowest byte, then green and blue, the top byte 0.
std::uint32_t ColorRef(TColor Color) {
  return std::uint32_t{Color.Red} | std::uint32_t{Color.Green} << 8 | std::uint32_t{Color.Blue} << 16;
}

static_assert(std::numeric_limits<float>::is_iec559, "EMF stores IEEE 754 single-precision floats");

constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kVersion = 0x00010000;
constexpr std::uint32_t kHeaderSize = 108;
constexpr std::uint32_t kPatCopy = 0x00F00021;
constexpr std::uint32_t kStockWhiteBrush = 0x80000000;
constexpr std::uint32_t kStockNullPen = 0x80000008;

// The reference device: 96 pixels per inch on both axes.
constexpr std::int32_t kDevicePixelsX = 1920;
constexpr std::int32_t kDevicePixelsY = 1440;
constexpr std::int32_t kDeviceMillimetresX = 508;
constexpr std::int32_t kDeviceMillimetresY = 381;

// Pixels of the reference device in 0.01 mm, rounded.
std::int32_t HundredthsOfMillimetre(std::int32_t Pixels) {
  return static_cast<std::int32_t>((std::int64_t{Pixels} * 2540 + 48) / 96);
}

void PutRect(std::vector<std::uint8_t>& Out, std::int32_t Left, std::int32_t Top, std::int32_t Right,
             std::int32_t Bottom) {
  PutLE32(Out, Left);
  PutLE32(Out, Top);
  PutLE32(Out, Right);
  PutLE32(Out, Bottom);
}

// RECTL with right and bottom included, as record bounds are.
void PutInclusive(std::vector<std::uint8_t>& Out, const TRect& Rect) {
  PutRect(Out, Rect.Left, Rect.Top, Rect.Right - 1, Rect.Bottom - 1);
}

void PutRecordStart(std::vector<std::uint8_t>& Out, std::uint32_t Type, std::uint32_t Size) {
  PutLE32(Out, Type);
  PutLE32(Out, Size);
}

// Writes the records after the header and counts them; run once to measure
// and once to write.
class TRecordWriter final {
public:
  explicit TRecordWriter(TByteSink& Sink) : FSink(Sink) {}

  void Body(const TMetafile& Metafile) {
    SelectObject(kStockNullPen);
    for (const TMetafileRecord& record : Metafile.Records()) {
      if (const auto* fill = std::get_if<TFillRectRecord>(&record)) {
        UseBrush(fill->Color);
        BitBlt(fill->Rect);
      } else {
        const auto& region = std::get<TFillRegionRecord>(record);
        UseBrush(region.Color);
        FillRgn(region.Region);
      }
    }
    if (FBrush != 0) {
      SelectObject(kStockWhiteBrush);
      Simple(EMR_DELETEOBJECT, FBrush);
    }
    Eof();
  }

  std::uint32_t Records() const { return FRecords; }
  // Highest object index used + 1; index 0 is reserved.
  std::uint16_t Handles() const { return static_cast<std::uint16_t>(FHighestHandle + 1); }

private:
  void Emit() {
    FSink.Write(FRecord);
    FRecord.clear();
    ++FRecords;
  }

  void Simple(std::uint32_t Type, std::uint32_t Object) {
    PutRecordStart(FRecord, Type, 12);
    PutLE32(FRecord, Object);
    Emit();
  }

  void SelectObject(std::uint32_t Object) { Simple(EMR_SELECTOBJECT, Object); }

  // A solid brush of Color becomes the selected one. Two indices take turns,
  // so the old brush can be deleted once the new one is selected.
  // EMF has no alpha: the colour is taken without it.
  void UseBrush(TColor Color) {
    Color = Color.WithoutAlpha();
    if (FBrush != 0 && FBrushColor == Color) return;
    const std::uint32_t brush = FBrush == 1 ? 2 : 1;
    PutRecordStart(FRecord, EMR_CREATEBRUSHINDIRECT, 24);
    PutLE32(FRecord, brush);             // ihBrush
    PutLE32(FRecord, std::uint32_t{0});  // BS_SOLID
    PutLE32(FRecord, ColorRef(Color));   // COLORREF
    PutLE32(FRecord, std::uint32_t{0});  // hatch
    Emit();
    SelectObject(brush);
    if (FBrush != 0) Simple(EMR_DELETEOBJECT, FBrush);
    FBrush = brush;
    FBrushColor = Color;
    if (brush > FHighestHandle) FHighestHandle = brush;
  }

  void BitBlt(const TRect& Rect) {
    PutRecordStart(FRecord, EMR_BITBLT, 100);
    PutInclusive(FRecord, Rect);                                 // Bounds
    PutLE32(FRecord, Rect.Left);                                 // xDest
    PutLE32(FRecord, Rect.Top);                                  // yDest
    PutLE32(FRecord, static_cast<std::int32_t>(Rect.Width()));   // cxDest
    PutLE32(FRecord, static_cast<std::int32_t>(Rect.Height()));  // cyDest
    PutLE32(FRecord, kPatCopy);                                  // BitBltRasterOperation
    PutLE32(FRecord, std::int32_t{0});                           // xSrc
    PutLE32(FRecord, std::int32_t{0});                           // ySrc
    for (float m : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {       // XformSrc: identity
      PutLE32(FRecord, std::bit_cast<std::uint32_t>(m));
    }
    PutLE32(FRecord, std::uint32_t{0});                              // BkColorSrc
    PutLE32(FRecord, std::uint32_t{0});                              // UsageSrc
    for (int i = 0; i < 4; ++i) PutLE32(FRecord, std::uint32_t{0});  // no source bitmap
    Emit();
  }

  void FillRgn(const TRegion& Region) {
    const auto count = static_cast<std::uint32_t>(Region.Rects().size());
    const std::uint32_t rgnDataSize = 32 + 16 * count;
    PutRecordStart(FRecord, EMR_FILLRGN, 8 + 16 + 4 + 4 + rgnDataSize);
    PutInclusive(FRecord, Region.Bounds());  // Bounds
    PutLE32(FRecord, rgnDataSize);           // cbRgnData
    PutLE32(FRecord, FBrush);                // ihBrush
    PutLE32(FRecord, std::uint32_t{32});     // RegionDataHeader: dwSize
    PutLE32(FRecord, std::uint32_t{1});      // iType: RDH_RECTANGLES
    PutLE32(FRecord, count);                 // nCount
    PutLE32(FRecord, 16 * count);            // nRgnSize
    const TRect& b = Region.Bounds();
    PutRect(FRecord, b.Left, b.Top, b.Right, b.Bottom);
    for (const TRect& r : Region.Rects()) PutRect(FRecord, r.Left, r.Top, r.Right, r.Bottom);
    Emit();
  }

  void Eof() {
    PutRecordStart(FRecord, EMR_EOF, 20);
    PutLE32(FRecord, std::uint32_t{0});   // nPalEntries
    PutLE32(FRecord, std::uint32_t{16});  // offPalEntries
    PutLE32(FRecord, std::uint32_t{20});  // nSizeLast
    Emit();
  }

  TByteSink& FSink;
  std::vector<std::uint8_t> FRecord;
  std::uint32_t FRecords = 0;
  std::uint32_t FBrush = 0;  // selected brush's index; 0 = none of ours
  TColor FBrushColor;
  std::uint32_t FHighestHandle = 0;
};

}  // namespace

void WriteEmf(TByteSink& Sink, const TMetafile& Metafile) {
  TCountingSink counter;
  TRecordWriter measure(counter);
  measure.Body(Metafile);
  const std::uint64_t fileSize = kHeaderSize + counter.Count();
  if (fileSize > 0xFFFFFFFFu) {
    throw ESaveError(TSaveErrorKind::TooLarge, "The metafile is too large for an EMF file").WithFormat("emf");
  }

  const std::int32_t w = Metafile.Width();
  const std::int32_t h = Metafile.Height();
  std::vector<std::uint8_t> header;
  PutRecordStart(header, EMR_HEADER, kHeaderSize);
  PutRect(header, 0, 0, w - 1, h - 1);                                                  // Bounds, inclusive
  PutRect(header, 0, 0, HundredthsOfMillimetre(w) - 1, HundredthsOfMillimetre(h) - 1);  // Frame, inclusive
  PutLE32(header, kSignature);
  PutLE32(header, kVersion);
  PutLE32(header, static_cast<std::uint32_t>(fileSize));  // Bytes
  PutLE32(header, measure.Records() + 1);                 // Records, the header included
  PutLE16(header, measure.Handles());                     // Handles
  PutLE16(header, 0);                                     // Reserved
  PutLE32(header, std::uint32_t{0});                      // nDescription
  PutLE32(header, std::uint32_t{0});                      // offDescription
  PutLE32(header, std::uint32_t{0});                      // nPalEntries
  PutLE32(header, kDevicePixelsX);                        // Device
  PutLE32(header, kDevicePixelsY);
  PutLE32(header, kDeviceMillimetresX);  // Millimeters
  PutLE32(header, kDeviceMillimetresY);
  PutLE32(header, std::uint32_t{0});                           // cbPixelFormat
  PutLE32(header, std::uint32_t{0});                           // offPixelFormat
  PutLE32(header, std::uint32_t{0});                           // bOpenGL
  PutLE32(header, std::uint32_t(kDeviceMillimetresX * 1000));  // Micrometers
  PutLE32(header, std::uint32_t(kDeviceMillimetresY * 1000));
  Sink.Write(header);

  TRecordWriter writer(Sink);
  writer.Body(Metafile);
}

void WriteEmf(std::vector<std::uint8_t>& Out, const TMetafile& Metafile) {
  TVectorSink sink(Out);
  WriteEmf(sink, Metafile);
}

}  // namespace korvane
