#pragma once

// A look that many readers fail on: the one rule the window's warning and
// the tool's --verify both follow. A symbol is hard to read when its dark
// modules are lighter than its background, when the contrast ratio of the
// two (as the Web Content Accessibility Guidelines compute it) is below
// kMinContrast, each colour taken as it shows over the white of paper, or
// when it has no quiet zone at all.

#include "Geometry.h"

#include <cstdint>

namespace korvane {

inline constexpr double kMinContrast = 3.0;

// Color as it shows over white: its alpha blended away (opaque).
TColor ColourOverWhite(const TColor& Color);

// The contrast ratio of two opaque colours, 1 to 21.
double ContrastRatio(const TColor& A, const TColor& B);

struct TLookProblems {
  bool LightOnDark = false;  // the foreground is lighter than the background
  bool LowContrast = false;  // Ratio is below kMinContrast
  bool NoQuietZone = false;  // a quiet zone of 0 modules
  double Ratio = 21.0;       // of the two colours over white
  bool Any() const { return LightOnDark || LowContrast || NoQuietZone; }
};

// What is wrong with Foreground on Background and a quiet zone of
// QuietZone modules for a reader, if anything.
TLookProblems LookProblems(const TColor& Foreground, const TColor& Background, std::int32_t QuietZone);

}  // namespace korvane
