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
    auto* mask = Window->findChild<QComboBox*>("cbxMask");
    mask->setFocus();
    QTRY_VERIFY(mask->hasFocus());
    QTest::keyClick(mask, Qt::Key_Tab);
    QTRY_VERIFY(preview->hasFocus());
    // Focused, the preview keeps the symbol's own colours; a frame round it,
    // in the form's margin, shows the focus.
    QCOMPARE(PreviewPixel(*Window, 0, 0), qRgb(255, 255, 255));
    QCOMPARE(PreviewPixel(*Window, 299, 299), qRgb(0, 0, 0));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    const QColor highlight = preview->palette().color(QPalette::Highlight);
    const auto around = [this](int x, int y) {
      const QImage client = Window->ClientArea()->grab().toImage();
      return QColor(client.pixel(qRound(x * client.devicePixelRatio()), qRound(y * client.devicePixelRatio())));
    };
    const QRect at = preview->geometry();
    QTRY_COMPARE(around(at.left() - 2, at.center().y()), highlight);
    QCOMPARE(around(at.right() + 2, at.top() + 10), highlight);
    QCOMPARE(around(at.center().x(), at.bottom() + 3), highlight);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(preview, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    QVERIFY(Errors.isEmpty());
    // Away from the preview, the frame goes.
    Memo()->setFocus();
    QTRY_VERIFY(around(at.left() - 2, at.center().y()) != highlight);
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TPreviewBoxTest)
#include "PreviewBoxTest.moc"
