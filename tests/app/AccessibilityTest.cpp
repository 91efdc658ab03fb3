// Every control of the window is announced by its name, with its shortcut.

#include "WindowTestSupport.h"

namespace korvane {

// Runs one test over a table of controls: each row checks the accessible name, then the label if
// it has one, then what the Alt key does.
class TAccessibilityTest : public TWindowTest {
  Q_OBJECT

private slots:
  // Every control is named by its label, which has it as buddy and an Alt
  // shortcut to it; the memo, the preview and the colour buttons have names
  // of their own. Qt's accessibility layer (what AT-SPI gets) says the same.
  void everyControlHasItsNameAndShortcut_data() {
    // The column names and types must match the QFETCH lines in the test, and each row streams its
    // values in this order. An empty label means that the control carries its own name.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("altKey");  // 0: none
    QTest::newRow("memo") << "mmoText"
                          << ""
                          << "Текст символа" << 0;
    QTest::newRow("preview") << "pbPreview"
                             << ""
                             << "Изображение QR-кода" << 0;
    QTest::newRow("dot size") << "edtScaleToSave"
                              << "lblScaleToSave"
                              << "Размер точки" << int(u'Р');
    QTest::newRow("quiet zone") << "edtQuietZone"
                                << "lblQuietZone"
                                << "Тихая зона" << int(u'З');
    QTest::newRow("corner") << "edtCornerThickness"
                            << "lblCorner"
                            << "Толщина линии" << int(u'Л');
    QTest::newRow("level") << "cbxErrorCorrectionLevel"
                           << "lblErrorCorrectionLevel"
                           << "Коррекция ошибок" << int(u'К');
    // The letter need not be the first of the name: К already belongs to the error correction
    // level, so this row expects Д. No two rows share a letter.
    QTest::newRow("encoding") << "cbxEncoding"
                              << "lblEncoding"
                              << "Кодировка" << int(u'Д');
    QTest::newRow("save") << "btnSaveToFile"
                          << ""
                          << "Сохранить..." << int(u'Х');
    QTest::newRow("dots") << "btnForeground"
                          << ""
                          << "Цвет тёмных модулей" << int(u'Т');
    QTest::newRow("background") << "btnBackground"
                                << ""
                                << "Цвет фона" << int(u'О');
    QTest::newRow("micro") << "chkMicro"
                           << ""
                           << "Микро QR" << int(u'М');
    QTest::newRow("version") << "cbxSymbolVersion"
                             << "lblSymbolVersion"
                             << "Версия:" << int(u'В');
    QTest::newRow("mask") << "cbxMask"
                          << "lblMask"
                          << "Маска:" << int(u'А');
  }

  void everyControlHasItsNameAndShortcut() {
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(int, altKey);
    auto* widget = Window->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    // Asks the accessibility interface rather than the widget, so this is the name a screen reader
    // is given.
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (!label.isEmpty()) {
      auto* caption = Window->findChild<QLabel*>(label);
      QCOMPARE(caption->buddy(), widget);
      // The ampersand marks the shortcut letter in a label's text and is not part of the name; a
      // colon is, as in the version and mask rows.
      QCOMPARE(caption->text().remove('&'), name);
    }
    if (altKey == 0) return;
    // Shortcuts reach only an active window. Focus then starts in the memo, so that a control
    // which already had it cannot pass without its shortcut working.
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    Memo()->setFocus();
    if (qobject_cast<QPushButton*>(widget) != nullptr) {
      // A button is pressed: the save dialog runs (and is cancelled), a
      // colour dialog opens.
      bool opened = false;
      QTimer poll;
      connect(&poll, &QTimer::timeout, this, [&opened] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
          opened = true;
          dialog->reject();
        }
      });
      // Started before the key press: a modal dialog may run its own event loop inside that call,
      // and the timer still fires there to close it.
      poll.start(10);
      PressAlt(altKey);
      if (control == "btnSaveToFile") {
        QTRY_COMPARE(Dialog->Runs, 1);
      } else {
        QTRY_VERIFY(opened);
      }
      // Buttons are judged by what they open, not by focus.
      return;
    }
    PressAlt(altKey);
    // A composite control may hand the focus to a child, such as the line edit inside a spin box,
    // so a focused descendant counts too.
    QTRY_VERIFY(widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()));
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TAccessibilityTest)
#include "AccessibilityTest.moc"
