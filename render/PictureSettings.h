#pragma once

// How a saved picture looks beyond its geometry: the colours of the dark
// modules (foreground) and of the background, each with an alpha (255
// opaque), and the resolution recorded in the file. The defaults, black on
// white at 96 pixels per inch, give the files this program has always
// written, byte for byte.

#include "Geometry.h"
#include "PictureFormats.h"

#include <cstdint>

namespace korvane {

struct TRgbaColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  std::uint8_t Alpha = 255;

  bool Opaque() const { return Alpha == 255; }
  // The colour without its alpha, as the drawing layer takes it.
  TColor Rgb() const { return RGB(Red, Green, Blue); }
  friend bool operator==(const TRgbaColor&, const TRgbaColor&) = default;
};

inline constexpr TRgbaColor kBlackRgba{0, 0, 0, 255};
inline constexpr TRgbaColor kWhiteRgba{255, 255, 255, 255};

inline constexpr std::int32_t kMinDotSize = 1;
inline constexpr std::int32_t kMaxDotSize = 100;
inline constexpr std::int32_t kMinCornerThickness = 0;
inline constexpr std::int32_t kMaxCornerThickness = 100;

inline constexpr std::int32_t kDefaultDpi = 96;
inline constexpr std::int32_t kMinDpi = 1;
inline constexpr std::int32_t kMaxDpi = 10000;

// Everything a save is told about its picture: Scale, the dot size (pixels
// a module, kMinDotSize to kMaxDotSize), CornerThickness (pixels,
// kMinCornerThickness to kMaxCornerThickness; see PictureFile.h), the
// colours, Dpi from kMinDpi to kMaxDpi, and FitSide.
struct TPictureSettings {
  std::int32_t Scale = 1;
  std::int32_t CornerThickness = 0;
  TRgbaColor Foreground = kBlackRgba;
  TRgbaColor Background = kWhiteRgba;
  std::int32_t Dpi = kDefaultDpi;
  // When above 0: the picture's side in pixels at most; the dot size is then
  // the largest that fits (FittedPictureSettings in PictureFile.h), and
  // Scale is not used. The tool's --size sets it.
  std::int32_t FitSide = 0;

  friend bool operator==(const TPictureSettings&, const TPictureSettings&) = default;
};

// Raises std::out_of_range, naming the value and its range, for a dot size,
// corner thickness or resolution outside the ranges above.
void CheckPictureSettings(const TPictureSettings& Settings);
// Raises std::invalid_argument for a colour with an alpha below 255 in a
// format without alpha.
void CheckPictureFormat(TPictureFormat Format, const TPictureSettings& Settings);

// Pixels per metre for Dpi pixels per inch, rounded (96 -> 3780).
constexpr std::int32_t PixelsPerMetre(std::int32_t Dpi) {
  return static_cast<std::int32_t>((std::int64_t{Dpi} * 10000 + 127) / 254);
}

}  // namespace korvane
