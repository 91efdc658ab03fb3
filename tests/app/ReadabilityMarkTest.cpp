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
};

}  // namespace korvane

QTEST_MAIN(korvane::TReadabilityMarkTest)
#include "ReadabilityMarkTest.moc"
