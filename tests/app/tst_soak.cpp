// A long session in the window, key by key (offscreen platform): the memo
// filled to its 1500 characters and emptied again with Backspace, then
// Cyrillic text typed past what a symbol can hold and deleted. Every
// keystroke re-encodes and repaints; the symbol must come out right at the
// end. Run in the sanitizer build, it also shows that none of this leaks
// (LeakSanitizer checks at exit, after the window is gone).

#include "ErrorBox.h"
#include "MainForm.h"
#include "WindowTestSupport.h"

#include "qrcode/Utf8.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

class TSoakTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<TfrmMain> Window;
  QPlainTextEdit* Memo = nullptr;
  QStringList Errors;
  int Encodes = 0;
  QTemporaryDir ConfigHome;

  // One key press and release carrying the letter, as a keyboard layout
  // gives it (QTest::keyClick takes Latin-1 characters only).
  void Type(QChar letter) {
    QTest::sendKeyEvent(QTest::Click, Memo, Qt::Key_unknown, QString(letter), Qt::NoModifier);
  }

  // The symbol's modules, row by row.
  std::vector<bool> Grid() {
    const korvane::TQuillexQRCode& symbol = Window->Symbol();
    std::vector<bool> grid;
    for (int row = 0; row < symbol.Rows(); ++row) {
      for (int column = 0; column < symbol.Columns(); ++column) grid.push_back(symbol.IsBlack(row, column));
    }
    return grid;
  }

private slots:
  void initTestCase() {
    // The window starts with its defaults: nothing kept from other runs.
    QVERIFY(ConfigHome.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
  }

  void init() {
    Errors.clear();
    SetErrorSink([this](const QString& text) { Errors << text; });
    Window = std::make_unique<TfrmMain>();
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    Memo = Window->findChild<QPlainTextEdit*>("mmoText");
    Memo->setFocus();
    Memo->clear();
    Encodes = 0;
    Window->Symbol().SetOnBeforeUpdate([this](korvane::TQuillexQRCode&) { ++Encodes; });
  }

  void cleanup() {
    Window.reset();
    SetErrorSink(nullptr);
  }

  void typingPastTheCapacityAndDeletingAgain() {
    // 1500 characters, one keystroke and one encoding each, then deleted
    // again one Backspace at a time.
    const QString latin = QStringLiteral("abcdefghijklmnopqrstuvwxyz 0123456789");
    QString typed;
    for (int i = 0; i < TfrmMain::kMaxMemoLength; ++i) {
      const char key = latin[i % latin.size()].toLatin1();
      QTest::keyClick(Memo, key);
      typed += QChar::fromLatin1(key);
    }
    QCOMPARE(Encodes, 1500);
    QCOMPARE(Window->Symbol().Data(), typed.toStdU16String());
    for (int i = 0; i < TfrmMain::kMaxMemoLength; ++i) QTest::keyClick(Memo, Qt::Key_Backspace);
    QCOMPARE(Encodes, 3000);
    QVERIFY(Window->Symbol().Data().empty());
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));

    // Cyrillic across the capacity and back. With the byte-order mark, n
    // letters take 3 + 2n bytes of the 2953 that version 40 holds at level
    // L: 1475 fit. 1470 letters are pasted (one change), ten more typed:
    // letters 1476 to 1480 each show the error and leave the symbol of 1475
    // letters; then Backspace, where 1479 to 1476 still do not fit.
    const QString cyrillic = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюя");
    typed.clear();
    for (int i = 0; i < 1470; ++i) typed += cyrillic[i % cyrillic.size()];
    QGuiApplication::clipboard()->setText(typed);
    QTest::keyClick(Memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Encodes, 3001);
    QCOMPARE(Window->Symbol().Rows(), 177 + 2 * 4);
    std::vector<bool> lastFitting;
    for (int i = 1470; i < 1480; ++i) {
      Type(cyrillic[i % cyrillic.size()]);
      typed += cyrillic[i % cyrillic.size()];
      if (i == 1474) lastFitting = Grid();
    }
    QCOMPARE(Encodes, 3011);
    QCOMPARE(Errors, QStringList(5, QStringLiteral("Trying to store too many bytes.")));
    QCOMPARE(Memo->toPlainText(), typed);
    QCOMPARE(Window->Symbol().Data(), typed.toStdU16String());
    QCOMPARE(Window->Symbol().Rows(), 177 + 2 * 4);
    QVERIFY(Grid() == lastFitting);
    for (int i = 0; i < 5; ++i) QTest::keyClick(Memo, Qt::Key_Backspace);
    QCOMPARE(Encodes, 3016);
    QCOMPARE(Errors.size(), 5 + 4);
    QVERIFY(Grid() == lastFitting);  // 1475 letters again, encoded afresh
    QTest::keyClick(Memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Memo, Qt::Key_Backspace);
    QCOMPARE(Encodes, 3017);

    // Empty again: version 1, the byte-order mark alone.
    QVERIFY(Memo->toPlainText().isEmpty());
    QVERIFY(Window->Symbol().Data().empty());
    QCOMPARE(Window->Symbol().Rows(), 21 + 2 * 4);
    QCOMPARE(korvane::test::DecodePreview(*Window), std::string("\xEF\xBB\xBF"));
    // And the window goes on as at the start (ISO-8859-1 text has no mark).
    QTest::keyClicks(Memo, "soak");
    QCOMPARE(korvane::test::DecodePreview(*Window), std::string("soak"));
    QCOMPARE(Errors.size(), 9);
  }
};

QTEST_MAIN(TSoakTest)
#include "tst_soak.moc"
