/*
 * Stores pixels in rows of 1, 24 or 32 bits each, without padding between rows, and converts
 * between these formats. Single pixels are written as spans of one, so FillSpan alone decides how
 * a colour is stored. Resizing and converting both build new storage first and then take it over.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace korvane {

std::size_t TBitmap::RowBytesFor(TPixelFormat Format, std::int32_t Width) {
  // A negative width counts as zero. Nine monochrome pixels need (9 + 7) / 8 = 2 bytes.
  const auto w = static_cast<std::size_t>(std::max(Width, 0));
  switch (Format) {
    case TPixelFormat::pf1bit: return (w + 7) / 8;
    case TPixelFormat::pf24bit: return w * 3;
    case TPixelFormat::pf32bit: return w * 4;
  }
  return 0;
}

// The weights add up to 1000. Pure green gives 587 * 255 = 149685 and is light; pure red gives
// 76245 and is dark.
bool TBitmap::IsLight(TColor Color) {
  // Rec. 601 brightness, 0..255000; the midpoint decides.
  const std::uint32_t brightness = 299u * Color.Red + 587u * Color.Green + 114u * Color.Blue;
  return brightness >= 127500u;
}

void TBitmap::SetSize(std::int32_t NewWidth, std::int32_t NewHeight) {
  if (NewWidth < 0 || NewHeight < 0) {
    throw std::invalid_argument("A bitmap cannot have a negative width or height");
  }
  // An unchanged size keeps the old pixels: a bitmap that is reused is not cleared to white here.
  if (NewWidth == FWidth && NewHeight == FHeight) return;
  const std::size_t rowBytes = RowBytesFor(FPixelFormat, NewWidth);
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(NewHeight), 0xFF);
  // 0xFF is white in every format, including the spare bits of a monochrome row.
  const std::size_t shared = std::min(rowBytes, FRowBytes);
  for (std::int32_t y = 0; y < std::min(NewHeight, FHeight); ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * rowBytes, ScanLine(y), shared);
  }
  // Only now, after the copy: ScanLine has to find the old rows until then.
  FPixels = std::move(pixels);
  FRowBytes = rowBytes;
  const std::int32_t oldWidth = FWidth;
  FWidth = NewWidth;
  FHeight = NewHeight;
  // A monochrome row cut inside a byte keeps stale bits past the new width.
  if (FPixelFormat == TPixelFormat::pf1bit && NewWidth < oldWidth && NewWidth % 8 != 0) {
    // At a new width of 10 the last byte holds 2 pixels, and 0xFF >> 2 = 0x3F turns the other six
    // bits white. Otherwise old pixels would reappear when the bitmap is widened again.
    const auto spare = static_cast<std::uint8_t>(0xFFu >> (NewWidth % 8));
    for (std::int32_t y = 0; y < FHeight; ++y) ScanLine(y)[FRowBytes - 1] |= spare;
  }
}

void TBitmap::SetMonochrome(bool Value) { SetPixelFormat(Value ? TPixelFormat::pf1bit : TPixelFormat::pf24bit); }

// Converts pixel by pixel into a second bitmap, whose format is set before its size so that its
// rows get the right length. Going to monochrome turns each colour into black or white by IsLight,
// and converting back does not restore it.
void TBitmap::SetPixelFormat(TPixelFormat Format) {
  if (Format == FPixelFormat) return;
  TBitmap converted;
  converted.FPixelFormat = Format;
  converted.SetSize(FWidth, FHeight);
  for (std::int32_t y = 0; y < FHeight; ++y) {
    for (std::int32_t x = 0; x < FWidth; ++x) converted.SetPixel(x, y, Pixel(x, y));
  }
  *this = std::move(converted);
}

TColor TBitmap::Pixel(std::int32_t X, std::int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
  const std::uint8_t* row = ScanLine(Y);
  if (FPixelFormat == TPixelFormat::pf1bit) {
    // The leftmost pixel is the highest bit of its byte, and a set bit is white.
    return (row[X / 8] >> (7 - X % 8) & 1) != 0 ? clWhite : clBlack;
  }
  if (FPixelFormat == TPixelFormat::pf32bit) {
    std::uint32_t word;
    // Copied as a whole word in the machine's byte order, the same way FillSpan stores it; the top
    // byte is dropped.
    std::memcpy(&word, row + static_cast<std::size_t>(X) * 4, 4);
    return RGB(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
               static_cast<std::uint8_t>(word));
  }
  const std::uint8_t* p = row + static_cast<std::size_t>(X) * 3;
  return RGB(p[0], p[1], p[2]);
}

void TBitmap::SetPixel(std::int32_t X, std::int32_t Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  FillSpan(Y, X, X + 1, Color);
}

std::uint32_t TBitmap::Word32(TColor Color) {
  return 0xFF000000u | std::uint32_t{Color.Red} << 16 | std::uint32_t{Color.Green} << 8 | Color.Blue;
}

// Fills from Left up to but not including Right. Only an empty span is caught: the caller keeps Y
// and both ends inside the bitmap, as SetPixel does by its own check.
void TBitmap::FillSpan(std::int32_t Y, std::int32_t Left, std::int32_t Right, TColor Color) {
  if (Left >= Right) return;
  std::uint8_t* row = ScanLine(Y);
  if (FPixelFormat == TPixelFormat::pf32bit) {
    const std::uint32_t word = Word32(Color);
    if (word == 0xFFFFFFFFu) {
      // White is one byte value throughout.
      std::memset(row + static_cast<std::size_t>(Left) * 4, 0xFF, static_cast<std::size_t>(Right - Left) * 4);
      return;
    }
    for (std::int32_t x = Left; x < Right; ++x) std::memcpy(row + static_cast<std::size_t>(x) * 4, &word, 4);
    return;
  }
  if (FPixelFormat == TPixelFormat::pf24bit) {
    const std::uint8_t rgb[3] = {Color.Red, Color.Green, Color.Blue};
    if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) {
      // A grey, black and white among them, is one byte value throughout.
      std::memset(row + static_cast<std::size_t>(Left) * 3, rgb[0], static_cast<std::size_t>(Right - Left) * 3);
      return;
    }
    for (std::int32_t x = Left; x < Right; ++x) {
      std::memcpy(row + static_cast<std::size_t>(x) * 3, rgb, 3);
    }
    return;
  }
  // Monochrome: whole bytes at once, the partial bytes at either end by mask.
  const bool light = IsLight(Color);
  auto apply = [row, light](std::int32_t byte, std::uint8_t mask) {
    if (light) {
      row[byte] |= mask;
    } else {
      row[byte] &= static_cast<std::uint8_t>(~mask);
    }
  };
  const std::int32_t firstByte = Left / 8;
  const std::int32_t lastByte = (Right - 1) / 8;
  // For Left 3 and Right 14 the first mask is 0xFF >> 3 = 0x1F (pixels 3 to 7) and the last 0xFF
  // << 2, cut to 0xFC (pixels 8 to 13).
  const auto firstMask = static_cast<std::uint8_t>(0xFFu >> (Left % 8));
  const auto lastMask = static_cast<std::uint8_t>(0xFFu << (7 - (Right - 1) % 8));
  if (firstByte == lastByte) {
    // Both ends lie in one byte, so only bits in both masks change: pixels 3 to 5 give 0x1F & 0xFC
    // = 0x1C.
    apply(firstByte, static_cast<std::uint8_t>(firstMask & lastMask));
    return;
  }
  apply(firstByte, firstMask);
  if (lastByte > firstByte + 1) {
    std::memset(row + firstByte + 1, light ? 0xFF : 0x00, static_cast<std::size_t>(lastByte - firstByte - 1));
  }
  apply(lastByte, lastMask);
}

}  // namespace korvane
