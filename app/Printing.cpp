/*
 * Turns a side in millimetres into a whole number of printer dots a module, and paints the symbol
 * once or as a grid of copies. The place is worked out first as a rectangle in dots from the
 * paper's corner, then PaintSymbol draws into it through a canvas over a QPainter. Both printing
 * functions therefore set full page before the painter begins. The dialogs sit on top: AskSide
 * only returns what was chosen, while Print and Preview go on to PrintSymbol.
 */
#include "Printing.h"

#include "render/drawing/Canvas.h"
#include "render/drawing/LabelSheet.h"
#include "render/drawing/QRGraphics.h"

#include "Colour.h"
#include "SymbolStatus.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace korvane {

namespace {

QColor ToQColor(TColor colour) { return QColor(colour.Red, colour.Green, colour.Blue, colour.Alpha); }

// Built from width and height because a TRect's right and bottom lie one past its last dot, while
// QRect's own right() and bottom() name the last dot itself.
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
    // With Qt's default odd-even rule, a place covered by two rectangles would become a hole; the
    // winding rule keeps it filled.
    path.setFillRule(Qt::WindingFill);
    for (const TRect& rect : region.Rects()) path.addRect(ToQRect(rect));
    FPainter.fillPath(path, ToQColor(colour));
  }

  // Nearest-neighbour: every pixel of the bitmap as a rectangle of its own.
  void PaintBitmap(const TRect& rect, const TBitmap& bitmap) override {
    // Each edge is taken from the whole length, not added up from rounded steps, so neighbours
    // share their edge and the last one ends exactly at the far side: 10 dots over 4 pixels give
    // edges at 0, 2, 5, 7 and 10. The product is 64-bit, so it does not overflow on a large page.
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
  // Borrowed, so the painter must outlive the canvas.
  QPainter& FPainter;
};

}  // namespace

QRect PrintedSymbolRect(const QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres) {
  const std::int32_t modules = std::max(Symbol.Columns(), Symbol.Rows());
  if (modules <= 0) return {};
  const double dots = SideMillimetres / 25.4 * Printer.resolution();
  // Rounding down keeps the square within the side asked for: 30 mm at 600 dots an inch are about
  // 708 dots, which for 29 modules gives 24 dots each and a side of 696. The minimum of one dot
  // can make a very small size come out larger than asked.
  const int module = std::max(1, static_cast<int>(std::floor(dots / modules)));
  const int side = module * modules;
  const QRect paper = Printer.paperRect(QPrinter::DevicePixel).toRect();
  // A square larger than the paper gets a negative offset and so starts outside it, which is how
  // PrintFitsPaper notices that it does not fit.
  return {paper.left() + (paper.width() - side) / 2, paper.top() + (paper.height() - side) / 2, side, side};
}

// Also false for a symbol without modules, as QRect::contains does not accept the null rectangle
// that comes back for it.
bool PrintFitsPaper(const QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres) {
  const QRect paper = Printer.paperRect(QPrinter::DevicePixel).toRect();
  return paper.contains(PrintedSymbolRect(Printer, Symbol, SideMillimetres));
}

double LargestPrintSize(const QPrinter& Printer) {
  const QRectF paper = Printer.paperRect(QPrinter::Millimeter);
  // Rounded down, as rounding up could offer a side slightly longer than the paper. One decimal is
  // also what the messages and the size box show.
  return std::floor(std::min(paper.width(), paper.height()) * 10) / 10;
}

std::int32_t PrintedCornerThickness(std::int32_t CornerThickness, std::int32_t Scale, std::int32_t ModuleDots) {
  if (CornerThickness <= 0 || Scale <= 0) return 0;
  // Adding half of Scale rounds to the nearest dot: a line of 1 at scale 8 with modules of 20 dots
  // gives (20 + 4) / 8 = 3. With modules of 3 dots the division gives 0, which is raised to 1 so
  // that the line does not vanish.
  return std::max<std::int32_t>(
      1, static_cast<std::int32_t>((std::int64_t{CornerThickness} * ModuleDots + Scale / 2) / Scale));
}

namespace {

// Paints Symbol into Area through DrawSymbol, as the preview and the saves
// draw it, with a corner line of Corner dots in a margin round the square
// (which keeps its place and size).
void PaintSymbol(QPainter& Painter, const QRect& Area, const korvane::TQuillexQRCode& Symbol, const QColor& Foreground,
                 const QColor& Background, std::int32_t Corner) {
  // Edges lie on whole dots, so smoothing could only blur them.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  TRect rect{Area.left(), Area.top(), Area.left() + Area.width(), Area.top() + Area.height()};
  InflateRect(rect, Corner, Corner);
  TPainterCanvas canvas(Painter);
  canvas.Pen().Color = ToColor(Foreground);
  canvas.Brush().Color = ToColor(Background);
  DrawSymbol(canvas, rect, Symbol, Corner, kDrawRegion, true);
}

// SheetSymbolRects and SheetCellSize both take their grid from here, so the cell size reported is
// that of the cells the copies go into.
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
                 const QColor& Foreground, const QColor& Background, std::int32_t CornerThickness, std::int32_t Scale) {
  // Must come before begin, so that the painter's origin is the paper's corner, from which
  // PrintedSymbolRect counts, and not the corner of the printable area.
  Printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&Printer)) return false;
  const QRect area = PrintedSymbolRect(Printer, Symbol, SideMillimetres);
  // A symbol without modules has nothing to draw, but the job has begun and must be ended. Leaving
  // here also keeps the division below from a module count of zero.
  if (area.isEmpty()) return painter.end();
  // The side is a whole multiple of the module count, so this division gives back the exact dots a
  // module.
  const std::int32_t corner =
      PrintedCornerThickness(CornerThickness, Scale, area.width() / std::max(Symbol.Columns(), Symbol.Rows()));
  PaintSymbol(painter, area, Symbol, Foreground, Background, corner);
  return painter.end();
}

std::vector<QRect> SheetSymbolRects(const QPrinter& Printer, const korvane::TQuillexQRCode& Symbol,
                                    double SideMillimetres, int Columns, int Rows) {
  const std::int32_t modules = std::max(Symbol.Columns(), Symbol.Rows());
  if (modules <= 0 || Columns < 1 || Rows < 1) return {};
  const TSheetLayout layout = SheetLayout(Printer, Columns, Rows);
  const auto asked = static_cast<std::int64_t>(std::floor(SideMillimetres / 25.4 * Printer.resolution() / modules));
  const std::int64_t fits = LargestFittingScale(modules, modules, 0, layout.RoomWidth(), layout.RoomHeight());
  // The smaller of the size asked for and the room in a cell: 24 dots asked where only 20 fit
  // gives 20, and 29 modules then take 580 dots. As the size asked for counts as at least 1, a
  // zero here means that not even one dot a module fits.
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
  // Counts below 1 are taken as 1, and a cell that the margins leave no room for is reported as 0
  // rather than as a negative size.
  const TSheetRect cell = SheetLayout(Printer, std::max(Columns, 1), std::max(Rows, 1)).Cell(0);
  return {std::max(cell.Width, 0.0) / kPointsPerMillimetre, std::max(cell.Height, 0.0) / kPointsPerMillimetre};
}

// A sheet's copies are printed without the corner line: the cells are laid
// out for the symbol with its quiet zone, and a line round each copy would
// reach into its neighbour's cell.
bool PrintSymbolSheet(QPrinter& Printer, const korvane::TQuillexQRCode& Symbol, double SideMillimetres, int Columns,
                      int Rows, const QColor& Foreground, const QColor& Background) {
  // Worked out before the painter begins, since begin already starts a print job and a sheet
  // without copies would put out a blank page.
  const std::vector<QRect> copies = SheetSymbolRects(Printer, Symbol, SideMillimetres, Columns, Rows);
  if (copies.empty()) return false;
  Printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&Printer)) return false;
  for (const QRect& area : copies) PaintSymbol(painter, area, Symbol, Foreground, Background, 0);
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
    // Cancelling or closing the box leaves another button, or none, as the clicked one, so only
    // the offer itself leads on to printing.
    if (warning.clickedButton() != smaller) return false;
    side = largest;
  }
  return PrintSymbol(Printer, Symbol, side, OverWhite(Look.Foreground), OverWhite(Look.Background),
                     Look.CornerThickness, Look.Scale);
}

std::optional<TPrintChoice> TPrintDialogs::AskSide(QWidget* Parent, QPrinter& Printer, double SideMillimetres,
                                                   double Minimum, double Maximum) {
  // Qt's own settings go straight into Printer; only the size and the sheet are returned. Declared
  // before the page, the dialog is destroyed after it, so a page it has taken as a child has
  // already left it and is not deleted twice.
  QPrintDialog dialog(&Printer, Parent);
  // The symbol's size, on a page of the dialog's own.
  QWidget page;
  page.setWindowTitle(tr("Symbol"));
  auto* layout = new QFormLayout(&page);
  auto* size = new QDoubleSpinBox(&page);
  size->setObjectName(QStringLiteral("edtPrintSize"));
  // The range has to be set before the value, which the box clamps: under its default maximum of
  // 99.99 a side of 150 mm would be lost.
  size->setRange(Minimum, Maximum);
  size->setDecimals(1);
  size->setSuffix(tr(" mm"));
  size->setValue(SideMillimetres);
  layout->addRow(tr("Size with the quiet zone:"), size);
  // Or a sheet of copies: columns x rows of them on the page.
  auto* sheet = new QGroupBox(tr("Sheet of labels"), &page);
  sheet->setObjectName(QStringLiteral("grpLabelSheet"));
  sheet->setCheckable(true);
  sheet->setChecked(false);
  auto* grid = new QHBoxLayout(sheet);
  auto* columns = new QSpinBox(sheet);
  auto* rows = new QSpinBox(sheet);
  for (auto [box, name, count, tip] :
       {std::tuple{columns, "edtSheetColumns", 3, tr("Columns")}, std::tuple{rows, "edtSheetRows", 8, tr("Rows")}}) {
    box->setObjectName(QString::fromLatin1(name));
    // Starting at 1 keeps a ticked sheet from ever returning 0 x 0, which stands for a single
    // copy.
    box->setRange(1, 50);
    box->setValue(count);
    box->setAccessibleName(tip);
    box->setToolTip(tip);
  }
  auto* gridLabel = new QLabel(tr("Columns × rows:"), sheet);
  gridLabel->setBuddy(columns);
  grid->addWidget(gridLabel);
  grid->addWidget(columns);
  grid->addWidget(new QLabel(QStringLiteral("×"), sheet));
  grid->addWidget(rows);
  grid->addStretch();
  layout->addRow(sheet);
  dialog.setOptionTabs({&page});
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  TPrintChoice choice{.Side = size->value()};
  // Unticked, the group leaves the choice at 0 x 0, although its boxes still hold numbers.
  if (sheet->isChecked()) {
    choice.SheetColumns = columns->value();
    choice.SheetRows = rows->value();
  }
  return choice;
}

void TPrintDialogs::Preview(QWidget* Parent, const TQuillexQRCode& Symbol, double SideMillimetres,
                            const TSymbolLook& Look) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, Parent);
  // The preview asks for painting again when its page setup changes, so the symbol is placed anew
  // on the printer handed in each time. Capturing by reference works because exec returns only
  // once the dialog is closed. There is no check of the fit as in Print: a size too large for the
  // paper is shown cut off.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
    PrintSymbol(*target, Symbol, SideMillimetres, OverWhite(Look.Foreground), OverWhite(Look.Background),
                Look.CornerThickness, Look.Scale);
  });
  dialog.exec();
}

}  // namespace korvane
