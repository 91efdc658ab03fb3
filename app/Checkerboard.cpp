/*
 * Paints a two-colour board clipped to a rectangle, and recolours a black-and-white picture as a
 * premultiplied layer to draw over it.
 */
#include "Checkerboard.h"

#include <QPainter>

namespace korvane {

void PaintCheckerboard(QPainter& Painter, const QRect& Area, int Square) {
  Painter.fillRect(Area, kCheckerLight);
  if (Square <= 0) return;
  for (int y = Area.top(), row = 0; y <= Area.bottom(); y += Square, ++row) {
    // Even rows start one square in, which leaves the top left square light: with Square 8, row 0
    // is dark from 8 and 24, row 1 from 0 and 16.
    for (int x = Area.left() + (row % 2 == 0 ? Square : 0); x <= Area.right(); x += 2 * Square) {
      Painter.fillRect(QRect(x, y, Square, Square).intersected(Area), kCheckerDark);
    }
  }
}

QImage OverCheckerboardLayer(const QImage& Mask, const QColor& Foreground, const QColor& Background) {
  const QImage source = Mask.format() == QImage::Format_RGB32 ? Mask : Mask.convertToFormat(QImage::Format_RGB32);
  QImage layer(source.size(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(Mask.devicePixelRatio());
  QColor dots = Foreground;
  dots.setAlpha(255);
  const QRgb dark = dots.rgba();
  const QRgb light = qPremultiply(Background.rgba());
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
    // Masking off the alpha byte, which is 0xFF in RGB32, lets black compare equal to zero.
    for (int x = 0; x < source.width(); ++x) out[x] = (in[x] & 0xFFFFFFu) == 0 ? dark : light;
  }
  return layer;
}

}  // namespace korvane
