#include "PictureSettings.h"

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
}

}  // namespace korvane
