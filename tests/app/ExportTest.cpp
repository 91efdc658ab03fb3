// What Copy puts on the clipboard and what a drag of the preview carries.

#include "Export.h"
#include "WindowTestSupport.h"

#include "encoders/TextEncoders.h"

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

  // The copied picture's dot size: raised to 4, lowered until the picture
  // fits 4096 pixels, the corner line in proportion.
  void pasteScaleKeepsThePictureInBounds_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("corner");
    QTest::addColumn<int>("modules");
    QTest::addColumn<int>("pasteScale");
    QTest::addColumn<int>("pasteCorner");
    QTest::newRow("raised, line in proportion") << 1 << 1 << 33 << 4 << 4;
    QTest::newRow("raised, no line") << 1 << 0 << 33 << 4 << 0;
    QTest::newRow("kept") << 10 << 2 << 33 << 10 << 2;
    QTest::newRow("lowered to fit, line at least one") << 200 << 10 << 177 << 23 << 1;
    QTest::newRow("below the least, to fit") << 4 << 1 << 1025 << 3 << 1;
  }
  void pasteScaleKeepsThePictureInBounds() {
    QFETCH(int, scale);
    QFETCH(int, corner);
    QFETCH(int, modules);
    QFETCH(int, pasteScale);
    QFETCH(int, pasteCorner);
    const auto [gotScale, gotCorner] = PasteScale(scale, corner, modules);
    QCOMPARE(gotScale, pasteScale);
    QCOMPARE(gotCorner, pasteCorner);
    QVERIFY(modules * gotScale + 2 * gotCorner <= kClipboardSide || gotScale == 1);
  }

  // Without the window: the clipboard's image reads back as the text, at
  // the raised dot size; the drag's file holds its PNG.
  void offersAreMadeWithoutTheWindow() {
    TQuillexQRCode symbol;
    RegisterTextEncoders(symbol);
    symbol.Apply({.Data = u"KORVANE 123", .Encoding = 0, .ErrorCorrectionLevel = 0, .QuietZone = 4});
    const TSymbolLook look{.Scale = 2, .CornerThickness = 0, .Foreground = QColor(0, 0, 0x80), .Background = Qt::white};
    const auto clipboard = ClipboardOffer(symbol, look);
    const QImage image = qvariant_cast<QImage>(clipboard->imageData());
    QCOMPARE(image.width(), symbol.Columns() * kMinPasteScale);
    QCOMPARE(DecodeImage(image), std::string("KORVANE 123"));
    QVERIFY(clipboard->data("image/png").startsWith("\x89PNG"));
    QVERIFY(clipboard->data("image/svg+xml").contains("<svg"));
    QCOMPARE(SvgWidth(clipboard->data("image/svg+xml")), symbol.Columns() * look.Scale);

    QTemporaryDir folder;
    const auto drag = DragOffer(symbol, look, folder);
    QCOMPARE(drag->urls().size(), 1);
    QCOMPARE(ReadFile(drag->urls().first().toLocalFile()), drag->data("image/png"));
    QVERIFY(drag->hasFormat(QString::fromLatin1(kOwnDragFormat)));
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TExportTest)
#include "ExportTest.moc"
