#pragma once

// An 8-bit grey picture, what the symbol reader looks at.

#include <cstdint>
#include <vector>

namespace korvane {

// Row by row, one byte a pixel: 0 is black, 255 white.
struct TGreyImage {
  std::vector<std::uint8_t> Pixels;
  int Width = 0;
  int Height = 0;
};

// The grey of a colour as ITU-R BT.601 weighs red, green and blue.
constexpr std::uint8_t GreyOf(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
  return static_cast<std::uint8_t>((299 * Red + 587 * Green + 114 * Blue + 500) / 1000);
}

// The grey a colour with Alpha (255 opaque) shows over white paper.
constexpr std::uint8_t GreyOverWhite(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue, std::uint8_t Alpha) {
  const auto over = [Alpha](std::uint8_t C) {
    return static_cast<std::uint8_t>((C * Alpha + 255 * (255 - Alpha) + 127) / 255);
  };
  return GreyOf(over(Red), over(Green), over(Blue));
}

}  // namespace korvane
