// The print dialog's sheet of copies («Лист этикеток»): where the copies go
// on the page, and a printed sheet drawn by poppler and read back by zbar,
// copy by copy.

#include "Printing.h"

#include "encoders/TextEncoders.h"
#include "qrcode/QuillexQRCode.h"
#include "support/ZbarDecode.h"

#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Checks one chain of calls: a symbol prepared once before the tests, a printer set to A4, and the
// rectangles worked out for the copies. The geometry test measures those rectangles without
// printing. The reading test prints with the same arguments, so the rectangles tell it where to
// cut each copy out of the rasterised page. The last test takes a grid too fine for the resolution
// and expects no rectangles and no file.
class TLabelSheetTest : public QObject {
  Q_OBJECT

private:
  korvane::TQuillexQRCode Symbol;  // "Этикетка 42": version 2, 25 modules and the quiet zone

  // The 5 mm margins leave 200 x 287 mm of the 210 x 297 mm sheet, and the tests have those
  // numbers written in, so change them together.
  static void A4(QPrinter& Printer, const QString& File) {
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(File);
    Printer.setPageSize(QPageSize(QPageSize::A4));
    Printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  }

private slots:
  void initTestCase() {
    korvane::RegisterTextEncoders(Symbol);
    Symbol.Apply({.Data = u"Этикетка 42", .Encoding = 0, .ErrorCorrectionLevel = 1, .QuietZone = 4, .MinVersion = 1});
    // 25 modules and 4 of quiet zone on both sides; the geometry test divides by this 33.
    QCOMPARE(Symbol.Columns(), 33);
  }

  // Every copy in its own cell within the margins, none over another; the
  // print size where it fits a cell, else the most whole dots that do.
  void copiesTakeTheirCells_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("side");                                      // asked for, millimetres
    QTest::addColumn<double>("expected");                                  // printed, millimetres, to a module
    // At 1200 dpi a cell 35.875 mm high holds 1694 dots, which is 51 whole dots for each of 33
    // modules: 1683 dots, or 35.6 mm. The values must stay doubles, as Qt Test checks them against
    // the column's type.
    QTest::newRow("3 x 8, smaller than asked") << 3 << 8 << 40.0 << 35.6;  // cells of (297 - 10) / 8 = 35.9 mm
    QTest::newRow("3 x 2, as asked") << 3 << 2 << 40.0 << 40.0;
    QTest::newRow("1 x 1, as asked") << 1 << 1 << 100.0 << 100.0;
  }
  void copiesTakeTheirCells() {
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(double, side);
    QFETCH(double, expected);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    A4(printer, dir.filePath("sheet.pdf"));
    const std::vector<QRect> copies = korvane::SheetSymbolRects(printer, Symbol, side, columns, rows);
    QCOMPARE(static_cast<int>(copies.size()), columns * rows);
    const double dotsPerMm = printer.resolution() / 25.4;
    // The printable area in dots from the paper's corner, its left and top rounded outwards.
    const QRect page(static_cast<int>(std::floor(5 * dotsPerMm)), static_cast<int>(std::floor(5 * dotsPerMm)),
                     static_cast<int>(200 * dotsPerMm), static_cast<int>(287 * dotsPerMm));
    const int module = copies.front().width() / 33;
    QCOMPARE(copies.front().width() % 33, 0);
    const double printed = copies.front().width() / dotsPerMm;
    // Rounding down to whole dots a module can lose almost one dot on each of the 33, hence the
    // slack of one module.
    QVERIFY2(std::abs(printed - expected) <= module / dotsPerMm, qPrintable(QString::number(printed)));
    for (std::size_t i = 0; i < copies.size(); ++i) {
      QCOMPARE(copies[i].size(), copies.front().size());
      QVERIFY2(page.contains(copies[i]), qPrintable(QString::number(i)));
      for (std::size_t j = 0; j < i; ++j) QVERIFY(!copies[i].intersects(copies[j]));
    }
    // Reading order: across, then down.
    if (columns > 1) QVERIFY(copies[1].left() > copies[0].right());
    // With the copies in rows, index `columns` is the first copy of the second row.
    if (rows > 1) QVERIFY(copies[static_cast<std::size_t>(columns)].top() > copies[0].bottom());
  }

  // A sheet printed to a PDF: every copy reads back.
  void everyCopyReadsBack() {
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed");
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    A4(printer, dir.filePath("sheet.pdf"));
    const std::vector<QRect> copies = korvane::SheetSymbolRects(printer, Symbol, 40, 3, 8);
    QVERIFY(korvane::PrintSymbolSheet(printer, Symbol, 40, 3, 8));
    QProcess raster;
    raster.start(pdftoppm, {"-r", "200", "-png", "-singlefile", dir.filePath("sheet.pdf"), dir.filePath("page")});
    QVERIFY(raster.waitForFinished(60000));
    // One byte a pixel, as the copying below needs; a missing file gives a null image.
    const QImage page = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!page.isNull());
    const double scale = 200.0 / printer.resolution();
    for (const QRect& copy : copies) {
      // Four extra pixels on each side absorb the truncation. They may reach into the next copy,
      // but only into its quiet zone, about 34 pixels wide here.
      const QRect at(static_cast<int>(copy.left() * scale) - 4, static_cast<int>(copy.top() * scale) - 4,
                     static_cast<int>(copy.width() * scale) + 8, static_cast<int>(copy.height() * scale) + 8);
      const QImage part = page.copy(at);
      korvane::TGreyImage grey;
      grey.Width = part.width();
      grey.Height = part.height();
      for (int y = 0; y < part.height(); ++y) {
        // Copied line by line because QImage pads its lines to four bytes.
        grey.Pixels.insert(grey.Pixels.end(), part.constScanLine(y), part.constScanLine(y) + part.width());
      }
      const std::vector<std::string> read = korvane::test::DecodeTextWithZbar(grey);
      QCOMPARE(read.size(), std::size_t{1});
      QCOMPARE(QString::fromStdString(read.front()), QStringLiteral("Этикетка 42"));
    }
  }

  // No copy fits: nothing is printed.
  void tooManyCellsPrintNothing() {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    A4(printer, dir.filePath("sheet.pdf"));
    // At 72 dpi a 4 mm cell is about 11 dots wide, fewer than the 33 modules; at 1200 dpi it would
    // hold 5 dots a module.
    printer.setResolution(72);
    QVERIFY(korvane::SheetSymbolRects(printer, Symbol, 40, 50, 50).empty());
    QVERIFY(!korvane::PrintSymbolSheet(printer, Symbol, 40, 50, 50));
    QVERIFY(!QFile::exists(dir.filePath("sheet.pdf")));
    const QSizeF cell = korvane::SheetCellSize(printer, 50, 50);
    QVERIFY2(std::abs(cell.width() - 4.0) < 0.01 && std::abs(cell.height() - 5.74) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(cell.width()).arg(cell.height())));
  }
};

QTEST_MAIN(TLabelSheetTest)
#include "PrintingSheetTest.moc"
