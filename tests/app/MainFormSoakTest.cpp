// A long session in the window, key by key (offscreen platform): the memo
// filled to its 1500 characters and emptied again with Backspace, then
// Cyrillic text typed past what a symbol can hold and deleted. Every
// keystroke re-encodes and repaints; the symbol must come out right at the
// end. Run in the sanitizer build, it also shows that none of this leaks
// (LeakSanitizer checks at exit, after the window is gone). A second session
// of many rounds checks that the heap stays flat while the window runs, in
// every build.

#include "ErrorBox.h"
#include "MainForm.h"
#include "WindowTestSupport.h"

#include "qrcode/Utf8.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's run-time library (its header does not come with g++).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace korvane {
namespace {

// Bytes of the heap in use now.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// What the heap may grow by in a typical round of a long session.
constexpr long long kAllowedGrowth = 1024;

}  // namespace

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
  void Type(QChar letter) { QTest::sendKeyEvent(QTest::Click, Memo, Qt::Key_unknown, QString(letter), Qt::NoModifier); }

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
    // No box: the status line says it, and no key goes astray.
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join(u'\n')));
    QVERIFY(Window->findChild<QLabel*>("lblStatus")->text().contains(QStringLiteral("Trying to store too many bytes")));
    QCOMPARE(Memo->toPlainText(), typed);
    QCOMPARE(Window->Symbol().Data(), typed.toStdU16String());
    QCOMPARE(Window->Symbol().Rows(), 177 + 2 * 4);
    QVERIFY(Grid() == lastFitting);
    for (int i = 0; i < 5; ++i) QTest::keyClick(Memo, Qt::Key_Backspace);
    QCOMPARE(Encodes, 3016);
    QVERIFY(Errors.isEmpty());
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
    QVERIFY(Errors.isEmpty());
    QVERIFY(!Window->findChild<QLabel*>("lblStatus")->text().contains(QStringLiteral("Trying")));
  }

  void heapStaysFlatOverALongSession() {
    // Rounds of typing, deleting and pasting a text that does not fit (the
    // error in the status line each). The first rounds fill caches (glyphs, the preview's
    // pictures, Qt's own): the heap grows by doubling steps up to about the
    // twentieth round, and now and then by a kilobyte or two in between,
    // more often when the machine is busy. After them the heap must stay
    // flat. Memory that piles up but stays reachable, which the leak check
    // at exit cannot see, shows here round by round.
    // The memo's undo history keeps every edit by design; it is not the
    // window's memory to watch here.
    Memo->setUndoRedoEnabled(false);
    const QString latin = QStringLiteral("abcdefghijklmnopqrstuvwxyz 0123456789");
    const QString tooLong(1480, QChar(0x0436));  // ж: 2963 bytes with the mark
    constexpr int kRounds = 36;
    std::vector<std::size_t> heap;
    for (int round = 0; round < kRounds; ++round) {
      for (int i = 0; i < 100; ++i) QTest::keyClick(Memo, latin[i % latin.size()].toLatin1());
      for (int i = 0; i < 100; ++i) QTest::keyClick(Memo, Qt::Key_Backspace);
      QGuiApplication::clipboard()->setText(tooLong);
      QTest::keyClick(Memo, Qt::Key_V, Qt::ControlModifier);
      QTest::keyClick(Memo, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(Memo, Qt::Key_Backspace);
      QVERIFY(Errors.isEmpty());
      QCoreApplication::processEvents();
      heap.push_back(HeapInUse());
    }
    QCOMPARE(Encodes, kRounds * 202);
    // Round by round over the second half (202 encodings and repaints each),
    // the heap stays flat but for a buffer of Qt's doubling now and then: the
    // middle of the rounds' growths must be under 1 KiB. Memory kept by every
    // encoding, 8 bytes each or more, makes every round grow by more.
    std::vector<long long> growths;
    for (int round = kRounds / 2; round < kRounds; ++round) {
      growths.push_back(static_cast<long long>(heap[round]) - static_cast<long long>(heap[round - 1]));
    }
    std::sort(growths.begin(), growths.end());
    const long long middle = (growths[growths.size() / 2 - 1] + growths[growths.size() / 2]) / 2;
    QString trace;
    for (std::size_t bytes : heap) trace += QString::number(bytes) + ' ';
    QVERIFY2(middle <= kAllowedGrowth, qPrintable(QStringLiteral("heap in use after each round: ") + trace));
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TSoakTest)
#include "MainFormSoakTest.moc"
