#pragma once

// Symbols and a logging canvas shared by the drawing and picture tests.

#include "render/drawing/Bitmap.h"
#include "render/drawing/Canvas.h"
#include "render/files/ByteSink.h"
#include "render/files/SaveError.h"

#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"

#include <string>
#include <vector>

namespace korvane::test {

// Encodes Text into Symbol with the given quiet zone, in one update.
inline void EncodeSymbol(TQuillexQRCode& Symbol, const std::u16string& Text, std::int32_t QuietZone) {
  Symbol.Apply({.Data = Text, .QuietZone = QuietZone});
}

// The window's initial text: 33 x 33 modules with the quiet zone of 4.
inline const std::u16string kInitialText = u"Коронавирус\r\n";
// What zbar reads from it: the UTF-8 bytes behind a byte-order mark.
inline const std::string kInitialPayload = "\xEF\xBB\xBF" + ToUtf8(kInitialText);
// Version 1 (21 x 21), alphanumeric.
inline const std::u16string kVersion1Text = u"KORVANE";

// Everything painted on it, in order.
class TLogCanvas final : public TCanvas {
public:
  struct TOp {
    enum class TKind { Rect, Region, Bitmap } Kind;
    TRect Rect;                // the rectangle, the region's bounds, or the stretch target
    TColor Color = clNone;     // rectangles and regions
    std::vector<TRect> Rects;  // regions
    bool Monochrome = false;   // bitmaps
    std::int32_t Width = 0;    // bitmaps
    std::int32_t Height = 0;
    std::vector<TColor> Pixels;  // bitmaps, row by row
  };
  std::vector<TOp> Ops;

protected:
  void PaintRect(const TRect& Rect, TColor Color) override {
    Ops.push_back(TOp{TOp::TKind::Rect, Rect, Color, {}, false, 0, 0, {}});
  }
  void PaintRegion(const TRegion& Region, TColor Color) override {
    Ops.push_back(TOp{TOp::TKind::Region, Region.Bounds(), Color, Region.Rects(), false, 0, 0, {}});
  }
  void PaintBitmap(const TRect& Rect, const TBitmap& Bitmap) override {
    TOp op{TOp::TKind::Bitmap, Rect, clNone, {}, Bitmap.Monochrome(), Bitmap.Width(), Bitmap.Height(), {}};
    for (std::int32_t y = 0; y < Bitmap.Height(); ++y) {
      for (std::int32_t x = 0; x < Bitmap.Width(); ++x) op.Pixels.push_back(Bitmap.Pixel(x, y));
    }
    Ops.push_back(std::move(op));
  }
};

// Takes Limit bytes, then fails as a full disk would.
class TFailingSink final : public TByteSink {
public:
  explicit TFailingSink(std::size_t Limit) : FLimit(Limit) {}
  void Write(const std::uint8_t*, std::size_t Size) override {
    if (FTaken + Size > FLimit) {
      throw ESaveError::CannotWrite(std::string("the test sink"), std::make_error_code(std::errc::no_space_on_device));
    }
    FTaken += Size;
  }
  std::size_t Taken() const { return FTaken; }

private:
  std::size_t FLimit;
  std::size_t FTaken = 0;
};

}  // namespace korvane::test
