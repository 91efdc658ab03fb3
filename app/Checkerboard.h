#pragma once

// Transparency made visible, as picture editors show it: a grey and white
// checkerboard under whatever is partly or wholly transparent. The preview
// and the background's colour button paint it under the background colour.

#include <QColor>
#include <QImage>
#include <QRect>

class QPainter;

namespace korvane {

// The checkerboard's two colours and the side of its squares (in the
// painter's units: logical pixels on a widget).
inline constexpr QColor kCheckerLight(0xFF, 0xFF, 0xFF);
inline constexpr QColor kCheckerDark(0xCC, 0xCC, 0xCC);
inline constexpr int kCheckerSquare = 8;

// Fills Area with the checkerboard, its first (light) square at Area's
// top left corner.
void PaintCheckerboard(QPainter& Painter, const QRect& Area, int Square = kCheckerSquare);

// A two-colour picture (Mask: its black pixels are dark, all others light,
// as the drawing layer makes it in black and white) in Foreground, taken as
// opaque, on Background with its opacity, ready to be drawn over a
// checkerboard.
QImage OverCheckerboardLayer(const QImage& Mask, const QColor& Foreground, const QColor& Background);

}  // namespace korvane
