#include "Printing.h"

#include "render/drawing/Canvas.h"
#include "render/drawing/QRGraphics.h"

#include "Colour.h"
#include "SymbolStatus.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

QColor ToQColor(TColor colour) { return QColor(colour.Red, colour.Green, colour.Blue, colour.Alpha); }

QRect ToQRect(const TRect& rect) {
  return QRect(rect.Left, rect.Top, static_cast<int>(rect.Width()), static_cast<int>(rect.Height()));
}

// The drawing layer's canvas on a QPainter, in the painter's device units.
class TPainterCanvas final : public TCanvas {
public:
  explicit TPainterCanvas(QPainter& painter) : FPainter(painter) {}

protected:
  void PaintRect(const TRect& rect, TColor colour) override { FPainter.fillRect(ToQRect(rect), ToQColor(colour)); }

  // The rectangles as one path: touching edges leave no seams where a
  // reader draws with smoothing.
  void PaintRegion(const TRegion& region, TColor colour) override {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const TRect& rect : region.Rects()) path.addRect(ToQRect(rect));
    FPainter.fillPath(path, ToQColor(colour));
  }

  // Nearest-neighbour: every pixel of the bitmap as a rectangle of its own.
  void PaintBitmap(const TRect& rect, const TBitmap& bitmap) override {
    const auto edge = [](std::int32_t from, std::int64_t length, std::int32_t index, std::int32_t count) {
      return static_cast<std::int32_t>(from + length * index / count);
    };
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
      for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
        PaintRect({edge(rect.Left, rect.Width(), x, bitmap.Width()), edge(rect.Top, rect.Height(), y, bitmap.Height()),
                   edge(rect.Left, rect.Width(), x + 1, bitmap.Width()),
                   edge(rect.Top, rect.Height(), y + 1, bitmap.Height())},
                  bitmap.Pixel(x, y));
      }
    }
  }

private:
  QPainter& FPainter;
};

}  // namespace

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

std::int32_t PrintedCornerThickness(std::int32_t CornerThickness, std::int32_t Scale, std::int32_t ModuleDots) {
  if (CornerThickness <= 0 || Scale <= 0) return 0;
  return std::max<std::int32_t>(
      1, static_cast<std::int32_t>((std::int64_t{CornerThickness} * ModuleDots + Scale / 2) / Scale));
}

bool PrintSymbol(QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres,
                 const QColor& Foreground, const QColor& Background, std::int32_t CornerThickness, std::int32_t Scale) {
  Printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&Printer)) return false;
  const QRect area = PrintedSymbolRect(Printer, Symbol, SideMillimetres);
  if (area.isEmpty()) return painter.end();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const std::int32_t corner =
      PrintedCornerThickness(CornerThickness, Scale, area.width() / std::max(Symbol.Columns(), Symbol.Rows()));
  // DrawSymbol draws the corner line in a margin of its thickness round
  // the square, which keeps its place and size.
  TRect rect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  InflateRect(rect, corner, corner);
  TPainterCanvas canvas(painter);
  canvas.Pen().Color = ToColor(Foreground);
  canvas.Brush().Color = ToColor(Background);
  DrawSymbol(canvas, rect, Symbol, corner, kDrawRegion, true);
  return painter.end();
}

bool TPrintDialogs::Print(QWidget* Parent, QPrinter& Printer, const TQuillexQRCode& Symbol, double SideMillimetres,
                          const TSymbolLook& Look) {
  double side = SideMillimetres;
  if (!PrintFitsPaper(Printer, Symbol, side)) {
    // Cut at the paper's edge, the quiet zone would be lost: the largest
    // size that keeps it whole is offered instead.
    const QRectF paper = Printer.paperRect(QPrinter::Millimeter);
    const double largest = LargestPrintSize(Printer);
    QMessageBox warning(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                        tr("A symbol of %1 mm with its quiet zone does not fit on the paper (%2 × %3 mm). The "
                           "largest that fits is %4 mm.")
                            .arg(QLocale().toString(side, 'f', 1), QLocale().toString(paper.width(), 'f', 0),
                                 QLocale().toString(paper.height(), 'f', 0), QLocale().toString(largest, 'f', 1)),
                        QMessageBox::NoButton, Parent);
    QPushButton* smaller =
        warning.addButton(tr("Print at %1 mm").arg(QLocale().toString(largest, 'f', 1)), QMessageBox::AcceptRole);
    warning.addButton(QMessageBox::Cancel);
    warning.setDefaultButton(smaller);
    warning.exec();
    if (warning.clickedButton() != smaller) return false;
    side = largest;
  }
  return PrintSymbol(Printer, Symbol, side, OverWhite(Look.Foreground), OverWhite(Look.Background),
                     Look.CornerThickness, Look.Scale);
}

std::optional<double> TPrintDialogs::AskSide(QWidget* Parent, QPrinter& Printer, double SideMillimetres, double Minimum,
                                             double Maximum) {
  QPrintDialog dialog(&Printer, Parent);
  // The symbol's size, on a page of the dialog's own.
  QWidget page;
  page.setWindowTitle(tr("Symbol"));
  auto* layout = new QFormLayout(&page);
  auto* size = new QDoubleSpinBox(&page);
  size->setObjectName(QStringLiteral("edtPrintSize"));
  size->setRange(Minimum, Maximum);
  size->setDecimals(1);
  size->setSuffix(tr(" mm"));
  size->setValue(SideMillimetres);
  layout->addRow(tr("Size with the quiet zone:"), size);
  dialog.setOptionTabs({&page});
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return size->value();
}

void TPrintDialogs::Preview(QWidget* Parent, const TQuillexQRCode& Symbol, double SideMillimetres,
                            const TSymbolLook& Look) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, Parent);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
    PrintSymbol(*target, Symbol, SideMillimetres, OverWhite(Look.Foreground), OverWhite(Look.Background),
                Look.CornerThickness, Look.Scale);
  });
  dialog.exec();
}

}  // namespace korvane
