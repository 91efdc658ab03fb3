// The readability mark at the end of the status line.

#include "WindowTestSupport.h"

namespace korvane {

class TReadabilityMarkTest : public TWindowTest {
  Q_OBJECT

private slots:
  // The readability mark: the picture as it would be saved, read by zbar
  // once the settings keep still; it follows the colour buttons.
  void readabilityMarkFollowsTheColours() {
    Window->ReadabilityMark().SetDelay(std::chrono::milliseconds(0));
    auto* mark = Window->findChild<QLabel*>("lblReadable");
    QVERIFY(mark != nullptr);
    QTRY_COMPARE(mark->text(), QStringLiteral("читается"));
    const auto choose = [this](const char* button, QColor colour) {
      QTimer::singleShot(0, this, [this, colour] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        dialog->setCurrentColor(colour);
        // The contrast warning, if any, comes once the dialog is closed.
        QTimer::singleShot(0, this, [] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        });
        dialog->accept();
      });
      QTest::mouseClick(Window->findChild<QPushButton*>(button), Qt::LeftButton);
    };
    choose("btnForeground", QColor(255, 255, 255));
    choose("btnBackground", QColor(0, 0, 0));
    QTRY_COMPARE(mark->text(), QStringLiteral("не читается"));
    choose("btnForeground", QColor(0, 0, 96));
    choose("btnBackground", QColor(255, 255, 255, 0));  // transparent: over white
    QTRY_COMPARE(mark->text(), QStringLiteral("читается"));
    // The dot size counts too; and a text that fits no symbol has no mark.
    Box("edtScaleToSave")->setValue(3);
    QTRY_COMPARE(mark->text(), QStringLiteral("читается"));
    Memo()->setPlainText(QString(1500, u'ж'));
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(3);
    QTRY_COMPARE(mark->text(), QString());
  }

  // The mark's verdict is the tool's --verify's: mixed segments read, Micro
  // QR (which zbar does not read) has no mark, a large dot size is checked
  // at a smaller one.
  void readabilityMarkTellsTheTruth() {
    using TState = TReadabilityMark::TState;
    const auto job = [](std::u16string Text, std::int32_t Encoding, std::int32_t Scale = 1, bool Micro = false) {
      return TReadabilityJob{{.Data = std::move(Text),
                              .Encoding = Encoding,
                              .ErrorCorrectionLevel = 1,
                              .QuietZone = 4,
                              .Micro = Micro,
                              .SymbolVersion = 0},
                             TPictureSettings{Scale, 0}};
    };
    QCOMPARE(TReadabilityMark::Check(job(u"Order 0123456789012345678901234567890123456789", 8, 2)), TState::rsReadable);
    QCOMPARE(TReadabilityMark::Check(job(u"Hello, world", 8, 2)), TState::rsReadable);
    QCOMPARE(TReadabilityMark::Check(job(u"Привет, 日本", 8, 2)), TState::rsReadable);
    QCOMPARE(TReadabilityMark::Check(job(u"123", 0, 4, true)), TState::rsUnknown);
    TReadabilityJob large = job(u"large", 0, 100);
    large.Symbol.SymbolVersion = 40;
    QCOMPARE(TReadabilityMark::Check(large), TState::rsReadable);
    TReadabilityJob pale = job(u"Hello, world", 8, 2);
    pale.Symbol.QuietZone = 0;
    pale.Picture.Foreground = TColor{0x80, 0x80, 0x80, 255};
    pale.Picture.Background = TColor{0x83, 0x83, 0x83, 255};
    QCOMPARE(TReadabilityMark::Check(pale), TState::rsUnreadable);
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TReadabilityMarkTest)
#include "ReadabilityMarkTest.moc"
