#pragma once

// How a saved picture looks beyond its geometry: the colours of the dark
// modules (foreground) and of the background, each with an alpha (255
// opaque), and the resolution recorded in the file. The defaults, black on
// white at 96 pixels per inch, give the files this program has always
// written, byte for byte.

#include "Geometry.h"

#include <cstdint>

namespace korvane {

inline constexpr std::int32_t kMinDotSize = 1;
inline constexpr std::int32_t kMaxDotSize = 100;
inline constexpr std::int32_t kMinCornerThickness = 0;
inline constexpr std::int32_t kMaxCornerThickness = 100;

inline constexpr std::int32_t kDefaultDpi = 96;
inline constexpr std::int32_t kMinDpi = 1;
inline constexpr std::int32_t kMaxDpi = 10000;

// Everything a save is told about its picture: Scale, the dot size (pixels
// a module, kMinDotSize to kMaxDotSize), CornerThickness (pixels,
// kMinCornerThickness to kMaxCornerThickness; see the writers'
// PictureFile.h), the colours, Dpi from kMinDpi to kMaxDpi, and FitSide.
struct TPictureSettings {
  std::int32_t Scale = 1;
  std::int32_t CornerThickness = 0;
  TColor Foreground = clBlack;
  TColor Background = clWhite;
  std::int32_t Dpi = kDefaultDpi;
  // When above 0: the picture's side in pixels at most; the dot size is then
  // the largest that fits (FittedPictureSettings, the writers'
  // PictureFile.h), and Scale is not used. The tool's --size sets it.
  std::int32_t FitSide = 0;

  friend bool operator==(const TPictureSettings&, const TPictureSettings&) = default;
};

// Raises std::out_of_range, naming the value and its range, for a dot size,
// corner thickness or resolution outside the ranges above.
void CheckPictureSettings(const TPictureSettings& Settings);

// Pixels per metre for Dpi pixels per inch, rounded (96 -> 3780).
constexpr std::int32_t PixelsPerMetre(std::int32_t Dpi) {
  return static_cast<std::int32_t>((std::int64_t{Dpi} * 10000 + 127) / 254);
}

}  // namespace korvane
