/*
 * Blends both colours over white, then compares their luminances to report a symbol's look as
 * problems.
 */
#include "ReadableLook.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(const TColor& Color) {
  const auto linear = [](std::uint8_t Channel) {
    const double c = Channel / 255.0;
    // The weights below apply to linear light, so the sRGB curve is undone first.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(Color.Red) + 0.7152 * linear(Color.Green) + 0.0722 * linear(Color.Blue);
}

}  // namespace

TColor ColourOverWhite(const TColor& Color) {
  const auto over = [a = Color.Alpha](std::uint8_t C) {
    // Adding 127 rounds to nearest: C = 100 with a = 127 gives 45467 / 255 = 178.
    return static_cast<std::uint8_t>((C * a + 255 * (255 - a) + 127) / 255);
  };
  return TColor{over(Color.Red), over(Color.Green), over(Color.Blue), 255};
}

double ContrastRatio(const TColor& A, const TColor& B) {
  const double a = Luminance(A);
  const double b = Luminance(B);
  // The 0.05 keeps the divisor above zero; black on white gives 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TLookProblems LookProblems(const TColor& Foreground, const TColor& Background, std::int32_t QuietZone) {
  const TColor dots = ColourOverWhite(Foreground);
  const TColor back = ColourOverWhite(Background);
  TLookProblems problems;
  // Equal colours are not light on dark, but their ratio of 1 makes them LowContrast.
  problems.LightOnDark = Luminance(dots) > Luminance(back);
  problems.Ratio = ContrastRatio(dots, back);
  problems.LowContrast = problems.Ratio < kMinContrast;
  problems.NoQuietZone = QuietZone == 0;
  return problems;
}

}  // namespace korvane
