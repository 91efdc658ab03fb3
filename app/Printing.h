#pragma once

// Printing the symbol: on the page of a printer (or a PDF file), centred,
// as a square of SideMillimetres with its quiet zone, every module the same
// whole number of the printer's dots (the largest that keeps the square
// within the size asked for, at least one dot), dark modules as filled
// areas, never a scaled and smoothed picture.

#include "qrcode/QuillexQRCode.h"

#include <QColor>
#include <QRect>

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

}  // namespace korvane
