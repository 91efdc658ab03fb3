#include "Printing.h"

#include "render/drawing/LabelSheet.h"

#include <QPageLayout>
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

namespace {

// Paints Symbol into Area, Module dots a module.
void PaintSymbol(QPainter& Painter, const QRect& Area, int Module, const korvane::TQuillexQRCode& Symbol,
                 const QColor& Foreground, const QColor& Background) {
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.fillRect(Area, Background);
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
      dark.addRect(Area.left() + start * Module, Area.top() + row * Module, (column - start) * Module, Module);
    }
  }
  Painter.fillPath(dark, Foreground);
}

TSheetLayout SheetLayout(const QPrinter& Printer, int Columns, int Rows) {
  const QPageLayout page = Printer.pageLayout();
  const QRectF paper = page.fullRect(QPageLayout::Millimeter);
  const QMarginsF margins = page.margins(QPageLayout::Millimeter);
  return TSheetLayout({.Paper = {paper.width(), paper.height()},
                       .Margins = {margins.top(), margins.right(), margins.bottom(), margins.left()},
                       .Columns = Columns,
                       .Rows = Rows,
                       .Dpi = Printer.resolution(),
                       .Captions = false});
}

}  // namespace

bool PrintSymbol(QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres,
                 const QColor& Foreground, const QColor& Background) {
  Printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&Printer)) return false;
  const QRect area = PrintedSymbolRect(Printer, Symbol, SideMillimetres);
  if (area.isEmpty()) return painter.end();
  PaintSymbol(painter, area, area.width() / std::max(Symbol.Columns(), Symbol.Rows()), Symbol, Foreground, Background);
  return painter.end();
}

std::vector<QRect> SheetSymbolRects(const QPrinter& Printer, const korvane::TQuillexQRCode& Symbol,
                                    double SideMillimetres, int Columns, int Rows) {
  const std::int32_t modules = std::max(Symbol.Columns(), Symbol.Rows());
  if (modules <= 0 || Columns < 1 || Rows < 1) return {};
  const TSheetLayout layout = SheetLayout(Printer, Columns, Rows);
  const auto asked = static_cast<std::int64_t>(std::floor(SideMillimetres / 25.4 * Printer.resolution() / modules));
  const std::int64_t fits = LargestFittingScale(modules, modules, 0, layout.RoomWidth(), layout.RoomHeight());
  const std::int64_t module = std::min(std::max<std::int64_t>(asked, 1), fits);
  if (module == 0) return {};
  const auto side = module * modules;
  std::vector<QRect> rects;
  for (std::size_t i = 0; i < layout.CellsPerPage(); ++i) {
    const TDotPoint at = layout.Place(i, side, side);
    rects.emplace_back(static_cast<int>(at.X), static_cast<int>(at.Y), static_cast<int>(side), static_cast<int>(side));
  }
  return rects;
}

QSizeF SheetCellSize(const QPrinter& Printer, int Columns, int Rows) {
  const TSheetRect cell = SheetLayout(Printer, std::max(Columns, 1), std::max(Rows, 1)).Cell(0);
  return {std::max(cell.Width, 0.0) / kPointsPerMillimetre, std::max(cell.Height, 0.0) / kPointsPerMillimetre};
}

bool PrintSymbolSheet(QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres, int Columns,
                      int Rows, const QColor& Foreground, const QColor& Background) {
  const std::vector<QRect> copies = SheetSymbolRects(Printer, Symbol, SideMillimetres, Columns, Rows);
  if (copies.empty()) return false;
  Printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&Printer)) return false;
  const int module = copies.front().width() / std::max(Symbol.Columns(), Symbol.Rows());
  for (const QRect& area : copies) PaintSymbol(painter, area, module, Symbol, Foreground, Background);
  return painter.end();
}

}  // namespace korvane
