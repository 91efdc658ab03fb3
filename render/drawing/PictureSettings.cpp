/*
 * Checks picture settings against their ranges, throwing at the first value outside, and derives
 * the resolution a picture is drawn at.
 */
#include "PictureSettings.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korvane {

namespace {

void CheckRange(std::int32_t Value, std::int32_t Min, std::int32_t Max, const std::string& What,
                const std::string& Unit = "") {
  if (Value < Min || Value > Max) {
    throw std::out_of_range("The " + What + " must be from " + std::to_string(Min) + " to " + std::to_string(Max) +
                            Unit + ", not " + std::to_string(Value));
  }
}

}  // namespace

void CheckPictureSettings(const TPictureSettings& Settings) {
  CheckRange(Settings.Scale, kMinDotSize, kMaxDotSize, "dot size");
  CheckRange(Settings.CornerThickness, kMinCornerThickness, kMaxCornerThickness, "corner thickness");
  CheckRange(Settings.Dpi, kMinDpi, kMaxDpi, "resolution", " pixels per inch");
  // Written as a negated range so that a NaN, which fails both comparisons, is rejected too.
  if (!(Settings.FitInches >= 0 && Settings.FitInches <= kMaxFitInches)) {
    throw std::out_of_range("The side to fit must be from 0 to " +
                            std::to_string(static_cast<std::int32_t>(kMaxFitInches)) + " inches");
  }
}

double DrawnDpi(const TPictureSettings& Settings, std::int64_t Width, std::int64_t Height) {
  const std::int64_t side = std::max(Width, Height);
  // Without a size in inches, or with an empty picture, the plain resolution holds and the
  // division is skipped.
  if (Settings.FitInches <= 0 || side <= 0) return Settings.Dpi;
  // 300 x 200 pixels fitted to 2 inches give 300 / 2 = 150 pixels per inch.
  return static_cast<double>(side) / Settings.FitInches;
}

}  // namespace korvane
