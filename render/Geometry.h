#pragma once

// Rectangles and colours of the drawing layer.
//
// A rectangle is (Left, Top, Right, Bottom) in canvas units and covers the
// points with Left <= x < Right and Top <= y < Bottom: the right and bottom
// edges are excluded. A rectangle with Right <= Left or Bottom <= Top covers
// nothing; such "inverted" rectangles are legal values and draw nothing.

#include <cstdint>

namespace korvane {

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;

  // Negative for an inverted rectangle; 64 bits so that any two coordinates
  // can be subtracted.
  std::int64_t Width() const { return std::int64_t{Right} - Left; }
  std::int64_t Height() const { return std::int64_t{Bottom} - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }

  friend bool operator==(const TRect&, const TRect&) = default;
};

// Moves the left and right edges out by Dx and the top and bottom edges out
// by Dy; negative values move them in.
inline void InflateRect(TRect& Rect, std::int32_t Dx, std::int32_t Dy) {
  Rect.Left -= Dx;
  Rect.Right += Dx;
  Rect.Top -= Dy;
  Rect.Bottom += Dy;
}

// A colour as a 32-bit value 0x00BBGGRR: red in the lowest byte, then green
// and blue; the top byte is 0.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

constexpr std::uint8_t RedOf(TColor Color) { return static_cast<std::uint8_t>(Color); }
constexpr std::uint8_t GreenOf(TColor Color) { return static_cast<std::uint8_t>(Color >> 8); }
constexpr std::uint8_t BlueOf(TColor Color) { return static_cast<std::uint8_t>(Color >> 16); }
constexpr TColor RGB(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
  return TColor{Red} | TColor{Green} << 8 | TColor{Blue} << 16;
}

}  // namespace korvane
