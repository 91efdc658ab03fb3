#include "Printing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace korvane {

QRect PrintedSymbolRect(const QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres) {
  const std::int32_t modules = std::max(Symbol.Columns(), Symbol.Rows());
  if (modules <= 0) return {};
  const double dots = SideMillimetres / 25.4 * Printer.resolution();
  const int module = std::max(1, static_cast<int>(std::floor(dots / modules)));
  const int side = module * modules;
  const QRect paper = Printer.paperRect(QPrinter::DevicePixel).toRect();
  return {paper.left() + (paper.width() - side) / 2, paper.top() + (paper.height() - side) / 2, side, side};
}

bool PrintFitsPaper(const QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres) {
  const QRect paper = Printer.paperRect(QPrinter::DevicePixel).toRect();
  return paper.contains(PrintedSymbolRect(Printer, Symbol, SideMillimetres));
}

double LargestPrintSize(const QPrinter& Printer) {
  const QRectF paper = Printer.paperRect(QPrinter::Millimeter);
  return std::floor(std::min(paper.width(), paper.height()) * 10) / 10;
}

bool PrintSymbol(QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres,
                 const QColor& Foreground, const QColor& Background) {
  Printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&Printer)) return false;
  const QRect area = PrintedSymbolRect(Printer, Symbol, SideMillimetres);
  if (area.isEmpty()) return painter.end();
  const int module = area.width() / std::max(Symbol.Columns(), Symbol.Rows());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(area, Background);
  // The dark runs of all rows as one path: touching edges leave no seams
  // where a reader draws with smoothing.
  QPainterPath dark;
  dark.setFillRule(Qt::WindingFill);
  for (std::int32_t row = 0; row < Symbol.Rows(); ++row) {
    std::int32_t column = 0;
    while (column < Symbol.Columns()) {
      if (!Symbol.IsBlack(row, column)) {
        ++column;
        continue;
      }
      const std::int32_t start = column;
      while (column < Symbol.Columns() && Symbol.IsBlack(row, column)) ++column;
      dark.addRect(area.left() + start * module, area.top() + row * module, (column - start) * module, module);
    }
  }
  painter.fillPath(dark, Foreground);
  return painter.end();
}

}  // namespace korvane
