// The window's templates, through its real widgets: the memo's "Template"
// menu, the form, OK, and the preview that zbar reads back.

#include "MainForm.h"
#include "Memo.h"
#include "Messages.h"
#include "Templates.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace korvane {

class TTemplatesTest final : public QObject {
  Q_OBJECT

  QTemporaryDir ConfigHome;
  std::unique_ptr<TfrmMain> Window;

  TMemo* Memo() const { return Window->findChild<TMemo*>("mmoText"); }

  // Chooses the template entry Index of the memo's "Template" menu, and once
  // its dialog is open runs Fill on it and presses Return (OK) in Focus.
  bool UseTemplate(int Index, const std::function<void(TTemplateDialog&)>& Fill) {
    auto* menu = Memo()->findChild<QMenu*>("mnuTemplate");
    if (menu == nullptr || menu->actions().size() <= Index) return false;
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<TTemplateDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      Fill(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    menu->actions().at(Index)->trigger();
    return seen;
  }

  // Types Text into a field key by key, as a keyboard does: each character
  // a key press and release carrying it (any script, not only ASCII).
  static void Type(TTemplateDialog& Dialog, const char* Key, const QString& Text) {
    QWidget* field = Dialog.Field(QString::fromLatin1(Key));
    QVERIFY(field != nullptr);
    field->setFocus();
    for (const QChar c : Text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(field, &press);
      QApplication::sendEvent(field, &release);
    }
  }

private slots:
  void initTestCase() {
    QVERIFY(InstallTranslations(QLocale(QLocale::German, QLocale::Germany)));
    QVERIFY(ConfigHome.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
  }

  void init() {
    QFile::remove(TfrmMain::SettingsFileName());
    Window = std::make_unique<TfrmMain>();
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
  }

  void cleanup() { Window.reset(); }

  void menuIsInRussian() {
    auto* menu = Memo()->findChild<QMenu*>("mnuTemplate");
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->title(), QStringLiteral("&Шаблон"));
    QCOMPARE(menu->actions().size(), 8);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Сеть Wi-Fi..."));
  }

  // Typed into the form, read back by zbar from the preview, one undo away
  // from the text before.
  void wifiFromTheWindowReadsBack() {
    const QString before = Memo()->toPlainText();
    QVERIFY(UseTemplate(0, [](TTemplateDialog& dialog) {
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Сеть Wi-Fi"));
      Type(dialog, "ssid", QStringLiteral("Дача; 5G"));
      Type(dialog, "password", QStringLiteral("pa:ss,\"word\\"));
      qobject_cast<QCheckBox*>(dialog.Field("hidden"))->setChecked(true);
      QTest::keyClick(dialog.Field("password"), Qt::Key_Return);
      QVERIFY(!dialog.isVisible());
    }));
    const QString expected = QStringLiteral("WIFI:T:WPA;S:Дача\\; 5G;P:pa\\:ss\\,\\\"word\\\\;H:true;;");
    QCOMPARE(Memo()->toPlainText(), expected);
    // Beyond ISO-8859-1 with automatic encoding: UTF-8 without the mark.
    QCOMPARE(Window->findChild<QComboBox*>("cbxEncoding")->currentIndex(), 5);
    QTRY_COMPARE(test::DecodePreview(*Window), expected.toStdString());
    // One step of undo brings the old text back.
    Memo()->undo();
    QCOMPARE(Memo()->toPlainText(), before);
  }

  void refusedFieldKeepsTheDialogOpen() {
    const QString before = Memo()->toPlainText();
    QVERIFY(UseTemplate(7, [](TTemplateDialog& dialog) {
      Type(dialog, "summary", QStringLiteral("Встреча"));
      Type(dialog, "start", QStringLiteral("2026-02-30"));
      QTest::keyClick(dialog.Field("start"), Qt::Key_Return);
      QVERIFY(dialog.isVisible());
      QCOMPARE(dialog.ErrorText(), QStringLiteral("Проверьте поле «Начало»: такое значение не подходит для шаблона."));
      QCOMPARE(dialog.focusWidget(), dialog.Field("start"));
      qobject_cast<QLineEdit*>(dialog.Field("start"))->setText(QStringLiteral("2026-12-16 10:00"));
      qobject_cast<QPlainTextEdit*>(dialog.Field("description"))->setPlainText(QStringLiteral("Первая строка\nвторая"));
      dialog.accept();
      QVERIFY(!dialog.isVisible());
    }));
    QVERIFY(Memo()->toPlainText() != before);
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("BEGIN:VEVENT\nSUMMARY:Встреча\nDTSTART:20261216T100000\n"
                                                   "DESCRIPTION:Первая строка\\nвторая\nEND:VEVENT\n"));
    // The symbol gets the lines as CR LF, as iCalendar has them.
    QCOMPARE(Window->MemoText(), Memo()->toPlainText().replace("\n", "\r\n").toStdU16String());
    QTRY_COMPARE(test::DecodePreview(*Window), Memo()->toPlainText().replace("\n", "\r\n").toStdString());
  }

  void cancelLeavesTheMemo() {
    const QString before = Memo()->toPlainText();
    QVERIFY(UseTemplate(4, [](TTemplateDialog& dialog) {
      Type(dialog, "phone", QStringLiteral("+7 900 000-00-00"));
      dialog.reject();
    }));
    QCOMPARE(Memo()->toPlainText(), before);
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TTemplatesTest)
#include "TemplatesTest.moc"
