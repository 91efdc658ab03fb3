#pragma once

// A raster bitmap (BitmapCanvas.h draws into one).
//
// Pixel (x, y) has x the column from the left and y the row from the top.
// Three pixel formats:
//
//   pf1bit   monochrome, one bit a pixel, 8 pixels a byte, the leftmost in
//            the most significant bit; bit 1 is white, bit 0 black.
//            MSB 76543210 LSB  =  x+0 x+1 ... x+7
//   pf24bit  colour, three bytes a pixel in the order red, green, blue.
//   pf32bit  colour, one 32-bit word a pixel, 0xFFRRGGBB in the machine's
//            byte order: what a screen takes without conversion.
//
// ScanLine(y) gives RowBytes() bytes of row y in that layout; the bits of a
// monochrome row past the last pixel are 1. A colour stored in a monochrome
// bitmap becomes black or white, whichever is nearer by its brightness.

#include "Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

enum class TPixelFormat : std::uint8_t { pf1bit, pf24bit, pf32bit };

// "No colour": what Pixel gives outside the bitmap (a pixel inside is
// always opaque).
inline constexpr TColor clNone{0, 0, 0, 0};

class TBitmap final {
public:
  // An empty colour bitmap (0 x 0, pf24bit).
  TBitmap() = default;

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  bool Monochrome() const { return FPixelFormat == TPixelFormat::pf1bit; }
  // Switches the format; the pixels keep their colours, turned to black or
  // white on the way to monochrome. SetMonochrome(false) gives pf24bit.
  void SetMonochrome(bool Value);
  void SetPixelFormat(TPixelFormat Format);

  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  // Resize keeping the pixels of the area both sizes share; pixels that are
  // new are white. Negative sizes raise std::invalid_argument, sizes beyond
  // memory std::bad_alloc.
  void SetWidth(std::int32_t Value) { SetSize(Value, FHeight); }
  void SetHeight(std::int32_t Value) { SetSize(FWidth, Value); }
  void SetSize(std::int32_t NewWidth, std::int32_t NewHeight);

  // The opaque colour of the pixel; clNone outside the bitmap.
  TColor Pixel(std::int32_t X, std::int32_t Y) const;
  // Stores Color without its alpha; does nothing outside the bitmap.
  void SetPixel(std::int32_t X, std::int32_t Y, TColor Color);
  // Paints pixels Left <= x < Right of row Y; the span must lie inside.
  void FillSpan(std::int32_t Y, std::int32_t Left, std::int32_t Right, TColor Color);

  std::size_t RowBytes() const { return FRowBytes; }
  // Row Y, 0 <= Y < Height().
  std::uint8_t* ScanLine(std::int32_t Y) { return FPixels.data() + static_cast<std::size_t>(Y) * FRowBytes; }
  const std::uint8_t* ScanLine(std::int32_t Y) const {
    return FPixels.data() + static_cast<std::size_t>(Y) * FRowBytes;
  }

  static std::size_t RowBytesFor(TPixelFormat Format, std::int32_t Width);
  // The bit a colour becomes in a monochrome bitmap: 1 (white) or 0 (black).
  static bool IsLight(TColor Color);
  // The pf32bit word of a colour.
  static std::uint32_t Word32(TColor Color);

private:
  TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  std::size_t FRowBytes = 0;
  std::vector<std::uint8_t> FPixels;
};

// Nearest-neighbour stretching of Source units onto Target units (both > 0):
// target unit i shows source unit i * Source / Target, and source unit k
// covers the target units from StretchedStart(k) to StretchedStart(k + 1).
constexpr std::int64_t NearestSource(std::int64_t I, std::int64_t Source, std::int64_t Target) {
  return I * Source / Target;
}
constexpr std::int64_t StretchedStart(std::int64_t K, std::int64_t Source, std::int64_t Target) {
  return (K * Target + Source - 1) / Source;
}

}  // namespace korvane
