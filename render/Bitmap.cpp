#include "Bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace korvane {

std::size_t TBitmap::RowBytesFor(TPixelFormat Format, std::int32_t Width) {
  const auto w = static_cast<std::size_t>(std::max(Width, 0));
  switch (Format) {
    case TPixelFormat::pf1bit: return (w + 7) / 8;
    case TPixelFormat::pf24bit: return w * 3;
    case TPixelFormat::pf32bit: return w * 4;
  }
  return 0;
}

bool TBitmap::IsLight(TColor Color) {
  // Rec. 601 brightness, 0..255000; the midpoint decides.
  const std::uint32_t brightness = 299u * RedOf(Color) + 587u * GreenOf(Color) + 114u * BlueOf(Color);
  return brightness >= 127500u;
}

void TBitmap::SetSize(std::int32_t NewWidth, std::int32_t NewHeight) {
  if (NewWidth < 0 || NewHeight < 0) {
    throw std::invalid_argument("A bitmap cannot have a negative width or height");
  }
  if (NewWidth == FWidth && NewHeight == FHeight) return;
  const std::size_t rowBytes = RowBytesFor(FPixelFormat, NewWidth);
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(NewHeight), 0xFF);
  // 0xFF is white in every format, including the spare bits of a monochrome row.
  const std::size_t shared = std::min(rowBytes, FRowBytes);
  for (std::int32_t y = 0; y < std::min(NewHeight, FHeight); ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * rowBytes, ScanLine(y), shared);
  }
  FPixels = std::move(pixels);
  FRowBytes = rowBytes;
  const std::int32_t oldWidth = FWidth;
  FWidth = NewWidth;
  FHeight = NewHeight;
  // A monochrome row cut inside a byte keeps stale bits past the new width.
  if (FPixelFormat == TPixelFormat::pf1bit && NewWidth < oldWidth && NewWidth % 8 != 0) {
    const auto spare = static_cast<std::uint8_t>(0xFFu >> (NewWidth % 8));
    for (std::int32_t y = 0; y < FHeight; ++y) ScanLine(y)[FRowBytes - 1] |= spare;
  }
}

void TBitmap::SetMonochrome(bool Value) { SetPixelFormat(Value ? TPixelFormat::pf1bit : TPixelFormat::pf24bit); }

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
    return (row[X / 8] >> (7 - X % 8) & 1) != 0 ? clWhite : clBlack;
  }
  if (FPixelFormat == TPixelFormat::pf32bit) {
    std::uint32_t word;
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
  return 0xFF000000u | std::uint32_t{RedOf(Color)} << 16 | std::uint32_t{GreenOf(Color)} << 8 | BlueOf(Color);
}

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
    const std::uint8_t rgb[3] = {RedOf(Color), GreenOf(Color), BlueOf(Color)};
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
  const auto firstMask = static_cast<std::uint8_t>(0xFFu >> (Left % 8));
  const auto lastMask = static_cast<std::uint8_t>(0xFFu << (7 - (Right - 1) % 8));
  if (firstByte == lastByte) {
    apply(firstByte, static_cast<std::uint8_t>(firstMask & lastMask));
    return;
  }
  apply(firstByte, firstMask);
  if (lastByte > firstByte + 1) {
    std::memset(row + firstByte + 1, light ? 0xFF : 0x00, static_cast<std::size_t>(lastByte - firstByte - 1));
  }
  apply(lastByte, lastMask);
}

namespace {

// One target pixel of PixelBytes bytes for each of Columns: the bit of that
// column in the black and white Source row picks the first (black) or the
// second (white) pixel of Pixels. The size is fixed, so each copy is one move.
template <std::size_t PixelBytes>
void ExpandBits(const std::uint8_t* Source, const std::vector<std::int32_t>& Columns, const std::uint8_t* Pixels,
                std::uint8_t* Target) {
  for (const std::int32_t column : Columns) {
    const unsigned bit = Source[column >> 3] >> (7 - (column & 7)) & 1u;
    std::memcpy(Target, Pixels + bit * PixelBytes, PixelBytes);
    Target += PixelBytes;
  }
}

}  // namespace

void TBitmapCanvas::PaintRect(const TRect& Rect, TColor Color) {
  // The rectangle in bitmap pixels, clipped to the bitmap.
  const std::int64_t left = std::max<std::int64_t>(std::int64_t{Rect.Left} - FOriginX, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{Rect.Right} - FOriginX, FBitmap.Width());
  const std::int64_t top = std::max<std::int64_t>(std::int64_t{Rect.Top} - FOriginY, 0);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{Rect.Bottom} - FOriginY, FBitmap.Height());
  if (left >= right || top >= bottom) return;
  for (std::int64_t y = top; y < bottom; ++y) {
    FBitmap.FillSpan(static_cast<std::int32_t>(y), static_cast<std::int32_t>(left), static_cast<std::int32_t>(right),
                     Color);
  }
}

void TBitmapCanvas::PaintBitmap(const TRect& Rect, const TBitmap& Bitmap) {
  const std::int64_t targetW = Rect.Width();
  const std::int64_t targetH = Rect.Height();
  const std::int64_t sourceW = Bitmap.Width();
  const std::int64_t sourceH = Bitmap.Height();
  // The target rectangle in bitmap pixels, and the part of it inside the bitmap.
  const std::int64_t rectLeft = std::int64_t{Rect.Left} - FOriginX;
  const std::int64_t rectTop = std::int64_t{Rect.Top} - FOriginY;
  const std::int64_t left = std::max<std::int64_t>(rectLeft, 0);
  const std::int64_t right = std::min<std::int64_t>(rectLeft + targetW, FBitmap.Width());
  const std::int64_t top = std::max<std::int64_t>(rectTop, 0);
  const std::int64_t bottom = std::min<std::int64_t>(rectTop + targetH, FBitmap.Height());
  if (left >= right || top >= bottom) return;

  const std::int64_t firstColumn = NearestSource(left - rectLeft, sourceW, targetW);
  const std::int64_t lastColumn = NearestSource(right - 1 - rectLeft, sourceW, targetW);
  // The target pixels of each source column, the same in every row.
  struct Span {
    std::int32_t Column, Left, Right;
  };
  std::vector<Span> spans;
  spans.reserve(static_cast<std::size_t>(lastColumn - firstColumn + 1));
  for (std::int64_t k = firstColumn; k <= lastColumn; ++k) {
    const std::int64_t spanLeft = std::max(left, rectLeft + StretchedStart(k, sourceW, targetW));
    const std::int64_t spanRight = std::min(right, rectLeft + StretchedStart(k + 1, sourceW, targetW));
    if (spanLeft < spanRight) {
      spans.push_back(
          {static_cast<std::int32_t>(k), static_cast<std::int32_t>(spanLeft), static_cast<std::int32_t>(spanRight)});
    }
  }
  // A black and white source onto a colour bitmap: each target pixel is
  // the black or the white pixel of the target's format, by the bit of its
  // source column.
  const bool bitsToBytes = Bitmap.Monochrome() && !FBitmap.Monochrome();
  const std::size_t pixelBytes = TBitmap::RowBytesFor(FBitmap.PixelFormat(), 1);
  TBitmap blackWhite;  // pixel 0 black, pixel 1 white
  if (bitsToBytes) {
    blackWhite.SetPixelFormat(FBitmap.PixelFormat());
    blackWhite.SetSize(2, 1);
    blackWhite.SetPixel(0, 0, clBlack);
  }
  std::vector<std::int32_t> columnOf;
  if (bitsToBytes) {
    columnOf.reserve(static_cast<std::size_t>(right - left));
    for (std::int64_t x = left; x < right; ++x) {
      columnOf.push_back(static_cast<std::int32_t>(NearestSource(x - rectLeft, sourceW, targetW)));
    }
  }
  std::int32_t drawnSourceY = -1;
  for (std::int64_t y = top; y < bottom; ++y) {
    const auto sourceY = static_cast<std::int32_t>(NearestSource(y - rectTop, sourceH, targetH));
    if (sourceY == drawnSourceY && !FBitmap.Monochrome()) {
      // Target rows from the same source row are alike: copy the one above.
      const auto offset = static_cast<std::size_t>(left) * pixelBytes;
      std::memcpy(FBitmap.ScanLine(static_cast<std::int32_t>(y)) + offset,
                  FBitmap.ScanLine(static_cast<std::int32_t>(y - 1)) + offset,
                  static_cast<std::size_t>(right - left) * pixelBytes);
      continue;
    }
    if (bitsToBytes) {
      const std::uint8_t* source = Bitmap.ScanLine(sourceY);
      std::uint8_t* target =
          FBitmap.ScanLine(static_cast<std::int32_t>(y)) + static_cast<std::size_t>(left) * pixelBytes;
      if (pixelBytes == 4) {
        ExpandBits<4>(source, columnOf, blackWhite.ScanLine(0), target);
      } else {
        ExpandBits<3>(source, columnOf, blackWhite.ScanLine(0), target);
      }
      drawnSourceY = sourceY;
      continue;
    }
    // Neighbouring spans of one colour are painted as one.
    std::size_t i = 0;
    while (i < spans.size()) {
      const TColor color = Bitmap.Pixel(spans[i].Column, sourceY);
      std::size_t j = i + 1;
      while (j < spans.size() && Bitmap.Pixel(spans[j].Column, sourceY) == color) ++j;
      FBitmap.FillSpan(static_cast<std::int32_t>(y), spans[i].Left, spans[j - 1].Right, color);
      i = j;
    }
    drawnSourceY = sourceY;
  }
}

}  // namespace korvane
