// The memo: typing, pasting and its limit, as the window uses it.

#include "WindowTestSupport.h"

namespace korvane {

class TMemoTest : public TWindowTest {
  Q_OBJECT

private slots:
  void typingAndPastingEncodeOncePerChange() {
    Memo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Memo(), "abc");
    QCOMPARE(Encodes, 3);
    QCOMPARE(Window->Symbol().Data(), u"Коронавирус\r\nabc");
    QGuiApplication::clipboard()->setText(QStringLiteral("\nвставка"));
    Memo()->paste();
    QCOMPARE(Encodes, 4);
    QCOMPARE(Window->Symbol().Data(), u"Коронавирус\r\nabc\r\nвставка");
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\nabc\r\nвставка"));

    Memo()->clear();
    QCOMPARE(Encodes, 5);
    QCOMPARE(Window->Symbol().Rows(), 29);  // the empty text still makes a symbol
  }

  // The memo keeps each paragraph's shaped glyphs between a keystroke's
  // layout and its paint. What it draws after edits is what a plain editor
  // draws for the same text: nothing stale of a paragraph before its change.
  void memoDrawsWhatAPlainEditorDraws() {
    QString text;
    while (text.size() < 1200) text += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    Memo()->setPlainText(text);
    QTextCursor cursor = Memo()->textCursor();
    cursor.setPosition(300);
    Memo()->setTextCursor(cursor);
    QTest::keyClicks(Memo(), "xyz");
    QTest::keyClick(Memo(), Qt::Key_Backspace);
    QTest::keyClick(Memo(), Qt::Key_Return);  // one paragraph becomes two
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка\nещё строка\n"));
    Memo()->paste();
    QTest::keyClicks(Memo(), "q");
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);

    QPlainTextEdit plain;
    plain.setFont(Memo()->font());
    plain.setPalette(Memo()->palette());
    plain.setVerticalScrollBarPolicy(Memo()->verticalScrollBarPolicy());
    plain.setLineWrapMode(Memo()->lineWrapMode());
    plain.resize(Memo()->size());
    plain.setPlainText(Memo()->toPlainText());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QCOMPARE(plain.viewport()->size(), Memo()->viewport()->size());
    for (QPlainTextEdit* editor : {static_cast<QPlainTextEdit*>(Memo()), &plain}) editor->setCursorWidth(0);
    for (const bool bottom : {false, true}) {
      for (QPlainTextEdit* editor : {static_cast<QPlainTextEdit*>(Memo()), &plain}) {
        editor->verticalScrollBar()->setValue(bottom ? editor->verticalScrollBar()->maximum() : 0);
      }
      QCOMPARE(Memo()->viewport()->grab().toImage(), plain.viewport()->grab().toImage());
    }
  }

  // A paste of any length is one edit: the memo keeps the first 1500
  // characters (a line break counts two) of the text that would have
  // resulted, the symbol is encoded once, and one undo brings back the text
  // from before the paste.
  void pasteKeepsTheFirst1500Characters_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("pasted");
    // Lines of 16 characters, so that cuts fall on letters and on breaks.
    const auto lines = [](int length) {
      QString text;
      while (text.size() < length) text += QStringLiteral("0123456789абвгд\n");
      return text.left(length);
    };
    for (const int length : {1499, 1500, 1501, 10000, 100000}) {
      QTest::addRow("%d into the middle", length) << "ab" << 1 << 1 << lines(length);
    }
    QTest::addRow("short, pushing the tail out") << QString(1490, u'a') + "bcdefghijk" << 1495 << 1495 << "XYZ";
    QTest::addRow("over a selection") << "Коронавирус\n" << 0 << 12 << QString(2000, u'x');
    QTest::addRow("line break at the edge") << "a" << 1 << 1 << QString(1498, u'x') + "\r\nyz";
    QTest::addRow("emoji at the edge") << "a" << 1 << 1 << QString(1498, u'x') + QStringLiteral("😀yz");
    QTest::addRow("into a full memo") << QString(1500, u'a') << 700 << 700 << "xyz";
  }

  void pasteKeepsTheFirst1500Characters() {
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(QString, pasted);
    Memo()->setPlainText(before);
    QTextCursor cursor = Memo()->textCursor();
    cursor.setPosition(selectionStart);
    cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
    Memo()->setTextCursor(cursor);
    Encodes = 0;
    QGuiApplication::clipboard()->setText(pasted);
    Memo()->paste();

    // What would have resulted, as the symbol gets it, and its first 1500
    // characters without half a line break or half a surrogate pair.
    QString result = before.left(selectionStart) + pasted + before.mid(selectionEnd);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    std::u16string whole = result.toStdU16String();
    whole.resize(std::min<std::size_t>(whole.size(), 1500));
    if (!whole.empty() && (whole.back() == u'\r' || QChar::isHighSurrogate(whole.back()))) whole.pop_back();
    QCOMPARE(Window->Symbol().Data(), whole);
    QCOMPARE(Encodes, 1);
    QVERIFY(Errors.isEmpty());

    Memo()->undo();
    QCOMPARE(Memo()->toPlainText(), before);
    QCOMPARE(Window->Symbol().Data(), before.replace(u'\n', QStringLiteral("\r\n")).toStdU16String());
    QCOMPARE(Encodes, 2);
  }

  // A clipboard with no text (empty, or a picture) pastes nothing.
  void pastingNoTextChangesNothing() {
    const QString before = Memo()->toPlainText();
    QGuiApplication::clipboard()->clear();
    Memo()->paste();
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_Mono));
    Memo()->paste();
    QCOMPARE(Memo()->toPlainText(), before);
    QCOMPARE(Encodes, 0);
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TMemoTest)
#include "MemoTest.moc"
