// Printing, to PDF files read back by pdftoppm and zbar, and the print dialog.

#include "WindowTestSupport.h"

namespace korvane {

class TPrintingTest : public TWindowTest {
  Q_OBJECT

private slots:
  // A print size larger than the paper is warned about and the largest
  // size that keeps the quiet zone whole is offered; declined, nothing is
  // printed.
  void printSizeLargerThanThePaper_data() {
    QTest::addColumn<double>("asked");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<double>("printed");  // 0: nothing
    QTest::newRow("40 mm fits") << 40.0 << "" << false << 40.0;
    QTest::newRow("210 mm fits") << 210.0 << "" << false << 210.0;
    QTest::newRow("250 mm, the offer taken") << 250.0 << "Напечатать" << true << 210.0;
    QTest::newRow("250 mm, cancelled") << 250.0 << "" << true << 0.0;
  }

  void printSizeLargerThanThePaper() {
    QFETCH(double, asked);
    QFETCH(QString, answer);
    QFETCH(bool, warned);
    QFETCH(double, printed);
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed");
    Window->SetPrintSize(asked);
    // The symbol alone is measured: no corner line (printingDrawsTheCornerLine).
    Box("edtCornerThickness")->setValue(0);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("qr.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    bool done = false;
    const QStringList boxes = AnsweringBoxes([&] { done = Window->Print(printer); }, answer);
    QCOMPARE(boxes.size(), warned ? 1 : 0);
    if (warned) QVERIFY2(boxes[0].contains("250") && boxes[0].contains("210"), qPrintable(boxes[0]));
    QCOMPARE(done, printed > 0);
    QCOMPARE(QFile::exists(dir.filePath("qr.pdf")), printed > 0);
    QCOMPARE(Window->PrintSize(), asked);  // the kept size stays
    if (printed == 0) return;
    // The dark part at 100 dpi: 25 of the 33 modules of the printed side,
    // with the whole quiet zone (4 modules) between it and the paper's edge.
    QProcess raster;
    raster.start(pdftoppm, {"-r", "100", "-png", "-singlefile", dir.filePath("qr.pdf"), dir.filePath("page")});
    QVERIFY(raster.waitForFinished(60000));
    const QImage page = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_Grayscale8);
    QRect dark;
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        if (page.constScanLine(y)[x] < 128) dark |= QRect(x, y, 1, 1);
      }
    }
    const double pixelsPerMm = 100 / 25.4;
    const double module = printed / 33 * pixelsPerMm;
    QVERIFY2(std::abs(dark.width() - 25 * module) <= module + 2, qPrintable(QString::number(dark.width())));
    QVERIFY2(dark.left() >= 4 * module - 2 && page.width() - 1 - dark.right() >= 4 * module - 2,
             qPrintable(QStringLiteral("%1 %2").arg(dark.left()).arg(dark.right())));
  }

  // A sheet of copies prints each at the print size where it fits a cell,
  // smaller only after saying so (Cancel prints nothing), and not at all
  // when not even one dot a module fits.
  void sheetSaysWhenItPrintsSmaller_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("said");  // "" for no box
    QTest::addColumn<bool>("printed");
    QTest::newRow("3 x 6: 40 mm fits") << 3 << 6 << ""
                                       << "" << true;
    QTest::newRow("6 x 10: smaller, printed") << 6 << 10 << "Напечатать"
                                              << "напечатан размером" << true;
    QTest::newRow("6 x 10: smaller, cancelled") << 6 << 10 << ""
                                                << "напечатан размером" << false;
    QTest::newRow("50 x 50: none fits") << 50 << 50 << ""
                                        << "не помещается в ячейку" << false;
  }

  void sheetSaysWhenItPrintsSmaller() {
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, answer);
    QFETCH(QString, said);
    QFETCH(bool, printed);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("sheet.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    bool done = false;
    const QStringList boxes = AnsweringBoxes([&] { done = Window->PrintSheet(printer, columns, rows); }, answer);
    QCOMPARE(boxes.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty()) QVERIFY2(boxes[0].contains(said), qPrintable(boxes[0]));
    if (said == "напечатан размером") QVERIFY2(boxes[0].startsWith(QStringLiteral("При 40")), qPrintable(boxes[0]));
    QCOMPARE(done, printed);
    QCOMPARE(QFile::exists(dir.filePath("sheet.pdf")), printed);
  }

  // Printed to a PDF file and rasterised by pdftoppm at 300 dpi: the page
  // has its size, the symbol is centred and as large as asked (its dark part
  // is 25 of the 33 modules, whole printer dots each, so at most a module
  // smaller), and zbar reads it.
  void printingToPdf_data() {
    QTest::addColumn<QPageSize::PageSizeId>("page");
    QTest::addColumn<QSize>("pagePixels");
    QTest::addColumn<double>("millimetres");
    QTest::addColumn<int>("level");
    QTest::newRow("A4, 40 mm") << QPageSize::A4 << QSize(2480, 3508) << 40.0 << 0;
    QTest::newRow("Letter, 25 mm, H") << QPageSize::Letter << QSize(2550, 3300) << 25.0 << 3;
    QTest::newRow("A5, 100 mm") << QPageSize::A5 << QSize(1748, 2480) << 100.0 << 1;
  }

  void printingToPdf() {
    QFETCH(QPageSize::PageSizeId, page);
    QFETCH(QSize, pagePixels);
    QFETCH(double, millimetres);
    QFETCH(int, level);
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed");
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(level);
    const korvane::TQuillexQRCode& symbol = Window->Symbol();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("qr.pdf"));
    printer.setPageSize(QPageSize(page));
    QVERIFY(PrintSymbol(printer, symbol, millimetres));
    QProcess raster;
    raster.start(pdftoppm, {"-r", "300", "-png", "-singlefile", dir.filePath("qr.pdf"), dir.filePath("page")});
    QVERIFY(raster.waitForFinished(60000));
    QCOMPARE(raster.exitCode(), 0);
    const QImage image = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_Grayscale8);
    // pdftoppm rounds the page's side up or down.
    QVERIFY2(std::abs(image.width() - pagePixels.width()) <= 2 && std::abs(image.height() - pagePixels.height()) <= 2,
             qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
    QRect dark;
    for (int y = 0; y < image.height(); ++y) {
      const uchar* line = image.constScanLine(y);
      for (int x = 0; x < image.width(); ++x) {
        if (line[x] < 128) dark |= QRect(x, y, 1, 1);
      }
    }
    const double modules = symbol.Rows();
    const double inner = modules - 2 * symbol.QuietZone();
    const double darkMm = dark.width() * 25.4 / 300;
    const double moduleMm = millimetres / modules;
    QVERIFY2(darkMm <= millimetres * inner / modules + 0.2 && darkMm >= (millimetres / modules - moduleMm / 2) * inner,
             qPrintable(QString::number(darkMm)));
    QVERIFY(std::abs(dark.width() - dark.height()) <= 1);
    QVERIFY2((dark.center() - QRect(QPoint(), image.size()).center()).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(dark.center().x()).arg(dark.center().y())));
    QCOMPARE(DecodeImage(image), Utf8WithMark(u"Коронавирус\r\n"));
  }

  // Ctrl+P opens Qt's print dialog, with the symbol's size on a page of its
  // own; cancelling it prints nothing and keeps the size.
  void ctrlPOpensThePrintDialog() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    bool seen = false;
    QTimer::singleShot(0, this, [&seen] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      auto* size = dialog->findChild<QDoubleSpinBox*>("edtPrintSize");
      seen = size != nullptr && size->value() == TfrmMain::kDefaultPrintSize;
      if (size != nullptr) size->setValue(70);
      dialog->reject();
    });
    QTest::keyClick(Window.get(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(seen);
    QCOMPARE(Window->PrintSize(), TfrmMain::kDefaultPrintSize);
  }

  // The corner line printed: in proportion to the module, at least a dot.
  void printedCornerThickness_data() {
    QTest::addColumn<int>("corner");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("dots");
    QTest::newRow("none") << 0 << 1 << 50 << 0;
    QTest::newRow("a module at dot size 1") << 1 << 1 << 50 << 50;
    QTest::newRow("half a module, rounded") << 3 << 6 << 25 << 13;
    QTest::newRow("at least a dot") << 1 << 100 << 10 << 1;
  }
  void printedCornerThickness() {
    QFETCH(int, corner);
    QFETCH(int, scale);
    QFETCH(int, module);
    QFETCH(int, dots);
    QCOMPARE(PrintedCornerThickness(corner, scale, module), dots);
  }

  // The page is drawn by DrawSymbol: the corner line lies outside the
  // symbol's square, right and below, and the symbol still reads.
  void printingDrawsTheCornerLine() {
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed");
    const TQuillexQRCode& symbol = Window->Symbol();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("qr.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    QVERIFY(PrintSymbol(printer, symbol, 40, Qt::black, Qt::white, 1, 1));
    const QRect square = PrintedSymbolRect(printer, symbol, 40);
    QProcess raster;
    raster.start(pdftoppm, {"-r", "300", "-png", "-singlefile", dir.filePath("qr.pdf"), dir.filePath("page")});
    QVERIFY(raster.waitForFinished(60000));
    const QImage image = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_Grayscale8);
    const double toRaster = 300.0 / printer.resolution();
    const double module = square.width() * toRaster / symbol.Rows();
    const auto grey = [&image](double x, double y) { return qGray(image.pixel(qRound(x), qRound(y))); };
    const double right = (square.left() + square.width()) * toRaster;
    const double bottom = (square.top() + square.height()) * toRaster;
    const double left = square.left() * toRaster;
    QVERIFY(grey(right + module / 2, bottom - module) < 128);                   // the line's right arm
    QVERIFY(grey(right - module, bottom + module / 2) < 128);                   // its bottom arm
    QVERIFY(grey(left - module / 2, bottom - module) > 128);                    // nothing on the left
    QVERIFY(grey(right + module / 2, square.top() * toRaster + module) > 128);  // nor at the top right
    QCOMPARE(DecodeImage(image), Utf8WithMark(u"Коронавирус\r\n"));
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TPrintingTest)
#include "PrintingTest.moc"
