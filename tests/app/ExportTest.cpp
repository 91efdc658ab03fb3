// What Copy puts on the clipboard and what a drag of the preview carries.

#include "WindowTestSupport.h"

#include "ErrorBox.h"
#include "MainForm.h"
#include "Messages.h"
#include "PreviewBox.h"
#include "Printing.h"
#include "ReadabilityMark.h"
#include "SaveDialog.h"
#include "SymbolStatus.h"
#include "WindowTestSupport.h"

#include "qrcode/Exceptions.h"
#include "qrcode/Utf8.h"
#include "render/PictureFile.h"

#include <QAccessible>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace korvane {

class TExportTest : public TWindowTest {
  Q_OBJECT

private slots:
  // The clipboard gets a PNG of the dot size's picture, at a whole dot size
  // of at least 4 and small enough for at most 4096 pixels a side, and the
  // SVG at the dot size itself.
  void copyOffersAPngAndTheSvg_data() {
    QTest::addColumn<int>("quietZone");
    QTest::addColumn<int>("dot");
    QTest::addColumn<int>("corner");
    QTest::addColumn<int>("pngSide");
    QTest::addColumn<int>("svgSide");
    // At least 4 pixels a module, the corner line in proportion.
    QTest::newRow("dot 1, raised to 4") << 4 << 1 << 1 << 33 * 4 + 8 << 33 + 2;
    QTest::newRow("dot 3, raised to 4") << 4 << 3 << 1 << 33 * 4 + 2 << 33 * 3 + 2;
    QTest::newRow("dot 5") << 4 << 5 << 2 << 33 * 5 + 4 << 33 * 5 + 4;
    QTest::newRow("dot 100, fits") << 4 << 100 << 0 << 3300 << 3300;
    QTest::newRow("largest: dot 18 and corner 18") << 100 << 100 << 100 << 225 * 18 + 36 << 22700;
  }

  void copyOffersAPngAndTheSvg() {
    QFETCH(int, quietZone);
    QFETCH(int, dot);
    QFETCH(int, corner);
    QFETCH(int, pngSide);
    QFETCH(int, svgSide);
    Box("edtQuietZone")->setValue(quietZone);
    Box("edtScaleToSave")->setValue(dot);
    Box("edtCornerThickness")->setValue(corner);
    QGuiApplication::clipboard()->clear();
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Копировать")));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    QVERIFY2(data->hasFormat("image/png") && data->hasFormat("image/svg+xml"), qPrintable(data->formats().join(' ')));
    const QImage png = QImage::fromData(data->data("image/png"), "PNG");
    QCOMPARE(png.size(), QSize(pngSide, pngSide));
    QCOMPARE(QGuiApplication::clipboard()->image().size(), png.size());
    QCOMPARE(DecodeImage(png), Utf8WithMark(u"Коронавирус\r\n"));
    QCOMPARE(SvgWidth(data->data("image/svg+xml")), svgSide);
  }

  // Dragging the preview out offers the PNG as image data and as a file, at
  // least 4 pixels a module.
  void dragOffersThePngAndAFileOfIt() {
    QCOMPARE(qvariant_cast<QImage>(Window->DragData()->imageData()).size(), QSize(33 * 4 + 8, 33 * 4 + 8));
    Box("edtScaleToSave")->setValue(4);
    const std::unique_ptr<QMimeData> offer = Window->DragData();
    QVERIFY(offer->hasFormat("image/png"));
    const QByteArray png = offer->data("image/png");
    QCOMPARE(qvariant_cast<QImage>(offer->imageData()).size(), QSize(33 * 4 + 2, 33 * 4 + 2));
    QCOMPARE(offer->urls().size(), 1);
    const QString file = offer->urls().first().toLocalFile();
    QCOMPARE(QFileInfo(file).suffix(), QStringLiteral("png"));
    QCOMPARE(ReadFile(file), png);
    QCOMPARE(DecodeImage(QImage(file)), Utf8WithMark(u"Коронавирус\r\n"));
    Window.reset();
    QVERIFY(!QFile::exists(file));  // the window's folder goes with it
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TExportTest)
#include "ExportTest.moc"
