#pragma once

// Where the window's colours cross into the layers below: a QColor becomes
// the drawing layer's one colour type, alpha and all, here and nowhere else.

#include "render/drawing/Geometry.h"

#include <QColor>

#include <cstdint>

namespace korvane {

inline TColor ToColor(const QColor& Color) {
  return TColor{static_cast<std::uint8_t>(Color.red()), static_cast<std::uint8_t>(Color.green()),
                static_cast<std::uint8_t>(Color.blue()), static_cast<std::uint8_t>(Color.alpha())};
}

}  // namespace korvane
