// The preview: crisp at any screen scale, focused by Tab, copying with Ctrl+C.

#include "WindowTestSupport.h"

namespace korvane {

class TPreviewBoxTest : public TWindowTest {
  Q_OBJECT

private slots:
  // Run on its own under QT_SCALE_FACTOR too: every preview pixel is black
  // or white (nothing smoothed) and the picture fills the device pixels.
  void previewIsCrispAtAnyScale() {
    const QPixmap shot = Window->findChild<TPreviewBox*>("pbPreview")->grab();
    const QImage image = shot.toImage();
    QCOMPARE(image.width(), qRound(300 * shot.devicePixelRatio()));
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y) & 0xFFFFFF;
        QVERIFY2(p == 0 || p == 0xFFFFFF, qPrintable(QStringLiteral("grey at %1,%2").arg(x).arg(y)));
        black += p == 0;
      }
    }
    QVERIFY(black > image.width() * image.height() / 5);
  }

  void previewTakesTheFocusByTabAndCopiesWithCtrlC() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    auto* preview = Window->findChild<TPreviewBox*>("pbPreview");
    QVERIFY(!preview->accessibleName().isEmpty());
    Box("edtScaleToSave")->setFocus();
    QTest::keyClick(Box("edtScaleToSave"), Qt::Key_Tab);
    QTRY_VERIFY(preview->hasFocus());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(preview, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    QVERIFY(Errors.isEmpty());
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TPreviewBoxTest)
#include "PreviewBoxTest.moc"
