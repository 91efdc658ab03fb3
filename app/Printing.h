#pragma once

// Printing the symbol: on the page of a printer (or a PDF file), centred,
// as a square of SideMillimetres with its quiet zone, every module the same
// whole number of the printer's dots (the largest that keeps the square
// within the size asked for, at least one dot), dark modules as filled
// areas, never a scaled and smoothed picture. The page is drawn by
// DrawSymbol (render/drawing/QRGraphics.h), as the preview and the saved pictures
// are, through a canvas that paints with a QPainter.
//
// The corner line, when asked for, lies outside the square, as in a saved
// picture: the side asked for is that of the symbol with its quiet zone, and
// the paper is measured for those alone (a line at the paper's edge may be
// cut off, the symbol never is).

#include "Export.h"

#include "qrcode/QuillexQRCode.h"

#include <QColor>
#include <QCoreApplication>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace korvane {

// Where on the page (in the printer's dots, from the paper's corner) the
// symbol with its quiet zone goes; empty when the symbol has no modules.
QRect PrintedSymbolRect(const QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres);

// Whether the symbol printed at SideMillimetres, quiet zone included, lies
// wholly on Printer's paper.
bool PrintFitsPaper(const QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres);

// The largest side in millimetres (rounded down to a tenth) at which the
// symbol with its whole quiet zone fits on Printer's paper: the paper's
// shorter side.
double LargestPrintSize(const QPrinter& Printer);

// The corner line's thickness in the printer's dots for a module of
// ModuleDots: the window's CornerThickness at its dot size Scale, in
// proportion (at least one dot; none for 0).
std::int32_t PrintedCornerThickness(std::int32_t CornerThickness, std::int32_t Scale, std::int32_t ModuleDots);

// Prints the symbol on one page of Printer, which is set to full page
// first, with a corner line of CornerThickness at dot size Scale (see
// PrintedCornerThickness). False when the printer could not start
// (Printer's own error).
bool PrintSymbol(QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres,
                 const QColor& Foreground = Qt::black, const QColor& Background = Qt::white,
                 std::int32_t CornerThickness = 0, std::int32_t Scale = 1);

// What the print dialog's own page asks: the symbol's side, and a sheet of
// copies («Лист этикеток») of SheetColumns x SheetRows, or 0 x 0 for one copy.
struct TPrintChoice {
  double Side = 0;
  int SheetColumns = 0;
  int SheetRows = 0;
};

// The window's printing commands, as dialogs over Parent. The look's colours
// are printed opaque, over white.
class TPrintDialogs final {
  Q_DECLARE_TR_FUNCTIONS(TPrintDialogs)

public:
  // Prints Symbol on Printer at SideMillimetres; a size too large for the
  // paper is warned about first, with the largest size that fits offered
  // instead. False when nothing was printed.
  static bool Print(QWidget* Parent, QPrinter& Printer, const TQuillexQRCode& Symbol, double SideMillimetres,
                    const TSymbolLook& Look);
  // Qt's print dialog, with the symbol's side (from Minimum to Maximum) and
  // a sheet of copies on a page of its own; what was chosen, or none when
  // the dialog was cancelled.
  static std::optional<TPrintChoice> AskSide(QWidget* Parent, QPrinter& Printer, double SideMillimetres, double Minimum,
                                             double Maximum);
  // Qt's print preview of Symbol at SideMillimetres.
  static void Preview(QWidget* Parent, const TQuillexQRCode& Symbol, double SideMillimetres, const TSymbolLook& Look);
};

// A sheet of copies («Лист этикеток»): the printer's page, within its
// margins, divided into Columns x Rows equal cells (render/drawing/LabelSheet.h),
// the symbol with its quiet zone centred in every cell, every module the
// same whole number of dots: as many as SideMillimetres gives when that
// fits a cell, else the most that fit. Where each copy goes (in the
// printer's dots, from the paper's corner), in reading order; none when not
// even one dot a module fits a cell.
std::vector<QRect> SheetSymbolRects(const QPrinter& Printer, const korvane::TQuillexQRCode& Symbol,
                                    double SideMillimetres, int Columns, int Rows);

// The size of a cell of that sheet in millimetres.
QSizeF SheetCellSize(const QPrinter& Printer, int Columns, int Rows);

// Prints the sheet on one page of Printer, which is set to full page
// first. False when the printer could not start (Printer's own error) or
// no copy fits a cell (nothing printed).
bool PrintSymbolSheet(QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres, int Columns,
                      int Rows, const QColor& Foreground = Qt::black, const QColor& Background = Qt::white);

}  // namespace korvane
