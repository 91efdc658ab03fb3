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
// The most inches a side a FitInches may ask for: a million pixels at 96
// pixels per inch.
inline constexpr double kMaxFitInches = 1e6 / kDefaultDpi;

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
  // With FitSide, for the formats drawn to any size (svg, pdf and eps,
  // PictureFormatDrawnToSize): the side in inches that the picture is drawn
  // at exactly, its pixels then each a fraction of an inch (DrawnDpi)
  // instead of 1/Dpi, and the dot size the largest that fits FitSide, from 2
  // to kMaxDotSize. 0: whole pixels at Dpi, which the other formats always
  // keep. The tool's --size without --dpi sets it.
  double FitInches = 0;

  friend bool operator==(const TPictureSettings&, const TPictureSettings&) = default;
};

// Raises std::out_of_range, naming the value and its range, for a dot size,
// corner thickness or resolution outside the ranges above, or a FitInches
// below 0 or above kMaxFitInches.
void CheckPictureSettings(const TPictureSettings& Settings);

// The pixels per inch that a picture of Width x Height pixels is drawn at
// by a format drawn to any size: Dpi, or with FitInches the fraction at
// which its larger side is FitInches long.
double DrawnDpi(const TPictureSettings& Settings, std::int64_t Width, std::int64_t Height);

// Pixels per metre for Dpi pixels per inch, rounded (96 -> 3780).
constexpr std::int32_t PixelsPerMetre(std::int32_t Dpi) {
  return static_cast<std::int32_t>((std::int64_t{Dpi} * 10000 + 127) / 254);
}

}  // namespace korvane
