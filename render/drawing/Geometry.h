#pragma once

// Rectangles and the colour of the drawing layer.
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

// A colour: red, green and blue, and an alpha from 0 (transparent) to 255
// (opaque). It is the one colour of the whole program: the window turns its
// own colours into it once, the tool reads them from its options, and it
// travels with the drawing to the writers. A raster bitmap keeps no alpha
// (its pixels are opaque); a metafile records it with every fill, and the
// writers of formats that can hold it write it from there.
struct TColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  std::uint8_t Alpha = 255;

  constexpr bool Opaque() const { return Alpha == 255; }
  // The same colour, opaque.
  constexpr TColor WithoutAlpha() const { return TColor{Red, Green, Blue, 255}; }
  friend constexpr bool operator==(const TColor&, const TColor&) = default;
};

constexpr TColor RGB(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) { return TColor{Red, Green, Blue, 255}; }

inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clWhite = RGB(255, 255, 255);

}  // namespace korvane
