#pragma once

// Printing the symbol: on the page of a printer (or a PDF file), centred,
// as a square of SideMillimetres with its quiet zone, every module the same
// whole number of the printer's dots (the largest that keeps the square
// within the size asked for, at least one dot), dark modules as filled
// areas, never a scaled and smoothed picture.

#include "qrcode/QuillexQRCode.h"

#include <QColor>
#include <QRect>

#include <vector>

class QPrinter;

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

// Prints the symbol on one page of Printer, which is set to full page
// first. False when the printer could not start (Printer's own error).
bool PrintSymbol(QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres,
                 const QColor& Foreground = Qt::black, const QColor& Background = Qt::white);

// A sheet of copies («Лист этикеток»): the printer's page, within its
// margins, divided into Columns x Rows equal cells (render/LabelSheet.h),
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
