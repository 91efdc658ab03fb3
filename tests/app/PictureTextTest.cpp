// Opening a picture: the text of its symbols into the memo.

#include "WindowTestSupport.h"

#include "Memo.h"
#include "PictureText.h"

#include <sys/stat.h>

namespace korvane {

class TPictureTextTest : public TWindowTest {
  Q_OBJECT

private slots:
  // A picture opened, pasted or dropped: the text of its symbols into the
  // memo as one edit, cut like a paste; a message when there is none.
  void openingAPictureFillsTheMemo() {
    QTemporaryDir dir;
    const auto picture = [&dir](const QString& name, const std::u16string& text, korvane::TColor fg) {
      korvane::TQuillexQRCode symbol;
      symbol.Apply({.Data = text, .Encoding = 5});
      const QString path = dir.filePath(name);
      korvane::SaveSymbolToFile(symbol, path.toStdString(), korvane::TPictureSettings{2, 1, fg});
      return path;
    };
    const QString before = Memo()->toPlainText();
    Window->OpenPictureFile(picture("hello.png", u"Привет из картинки", korvane::clBlack));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Привет из картинки"));
    QTRY_COMPARE(Window->Symbol().Data(), u"Привет из картинки");
    Memo()->undo();
    QCOMPARE(Memo()->toPlainText(), before);

    Window->OpenPictureFile(picture("long.jpg", std::u16string(2000, u'7'), korvane::clBlack));
    QCOMPARE(Memo()->toPlainText(), QString(TfrmMain::kMaxMemoLength, u'7'));

    QVERIFY(Errors.isEmpty());
    const auto opened = [this](const QString& path) { Guarded([this, &path] { Window->OpenPictureFile(path); }); };
    opened(picture("blank.bmp", u"x", korvane::clWhite));
    QCOMPARE(Errors.value(0), QStringLiteral("В картинке не найден QR-код."));
    opened(dir.filePath("missing.png"));
    QVERIFY2(Errors.value(1).startsWith(QStringLiteral("Не удалось открыть «missing.png»")),
             qPrintable(Errors.value(1)));
    QCOMPARE(Memo()->toPlainText(), QString(TfrmMain::kMaxMemoLength, u'7'));

    // Pasted: the picture's bytes from the clipboard, at the cursor.
    Memo()->setPlainText(QStringLiteral("до "));
    Memo()->moveCursor(QTextCursor::End);
    QFile png(picture("paste.png", u"вставка", korvane::clBlack));
    QVERIFY(png.open(QIODevice::ReadOnly));
    auto* offer = new QMimeData;
    offer->setData(QStringLiteral("image/png"), png.readAll());
    QGuiApplication::clipboard()->setMimeData(offer);
    Memo()->paste();
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("до вставка"));

    // Dropped on the window: the file's symbol in place of the text.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(picture("drop.bmp", u"брошено", korvane::clBlack))});
    QVERIFY(Window->acceptDrops());
    QVERIFY(Window->OpenDroppedFile(files));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("брошено"));
  }

  // A file given to the window (its argument, "Open With", a drop): a
  // picture by what it holds, whatever its name; a text file's text like a
  // paste; anything else, a pipe too, is refused with a message at once.
  void filesGivenToTheWindow() {
    QTemporaryDir dir;
    korvane::TQuillexQRCode symbol;
    symbol.Apply({.Data = u"из файла", .Encoding = 5});
    const QString png = dir.filePath("picture.png");
    korvane::SaveSymbolToFile(symbol, png.toStdString(), korvane::TPictureSettings{2, 1});
    QVERIFY(QFile::copy(png, dir.filePath("no-extension")));
    WriteFile(dir.filePath("note.txt"), QByteArray("\xEF\xBB\xBF") + QStringLiteral("строка 1\nстрока 2\n").toUtf8());
    WriteFile(dir.filePath("long.txt"), QByteArray(100000, 'x'));
    WriteFile(dir.filePath("binary.dat"), QByteArray("\x00\x01\x02ELF", 6));
    WriteFile(dir.filePath("latin1.txt"), QByteArray("Gr\xFC\xDF"));
    WriteFile(dir.filePath("empty.txt"), QByteArray());
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("fifo.png")).constData(), 0600) == 0);

    const auto open = [this](const QString& path) {
      Errors.clear();
      Guarded([this, &path] { Window->OpenFile(path); });
    };
    open(png);
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("из файла"));
    QTRY_COMPARE(Window->Symbol().Data(), u"из файла");
    Memo()->clear();
    open(dir.filePath("no-extension"));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("из файла"));
    open(dir.filePath("note.txt"));
    QVERIFY(Errors.isEmpty());
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("строка 1\nстрока 2\n"));
    Memo()->undo();  // one edit, as a paste
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("из файла"));
    open(dir.filePath("long.txt"));
    QCOMPARE(Memo()->toPlainText(), QString(TfrmMain::kMaxMemoLength, u'x'));
    QVERIFY(Window->findChild<QLabel*>("lblStatus")->text().contains(QStringLiteral("обрезан до 1500")));
    const QString neither = QStringLiteral("не картинка PNG, BMP или JPEG и не текстовый файл в UTF-8");
    for (const char* name : {"binary.dat", "latin1.txt"}) {
      open(dir.filePath(name));
      QVERIFY2(Errors.value(0).contains(neither), qPrintable(Errors.join(u'\n')));
    }
    open(dir.filePath("fifo.png"));
    QCOMPARE(Errors, QStringList{QStringLiteral("Не удалось открыть «fifo.png»: это не обычный файл.")});
    open(dir.filePath("empty.txt"));
    QCOMPARE(Errors, QStringList{QStringLiteral("Файл «empty.txt» пуст.")});
    open(dir.filePath("missing.txt"));
    QVERIFY2(Errors.value(0).startsWith(QStringLiteral("Не удалось открыть «missing.txt»")),
             qPrintable(Errors.value(0)));
    QCOMPARE(Memo()->toPlainText(), QString(TfrmMain::kMaxMemoLength, u'x'));

    // A text file dropped on the memo: its text at the cursor, not its
    // address.
    Memo()->setPlainText(QStringLiteral("до "));
    Memo()->moveCursor(QTextCursor::End);
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(dir.filePath("note.txt"))});
    QDropEvent drop(QPointF(Memo()->viewport()->rect().bottomRight() - QPoint(2, 2)), Qt::CopyAction, &dropped,
                    Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(drop.position().toPoint(), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Memo()->viewport(), &enter);
    QApplication::sendEvent(Memo()->viewport(), &drop);
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("до строка 1\nстрока 2\n"));
    // On the window, in place of the text.
    QVERIFY(Window->OpenDroppedFile(dropped));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("строка 1\nстрока 2\n"));
  }

  // Правка → Вставить картинку: the clipboard's picture as its text; a
  // clipboard without one is said so.
  void pastePictureCommand() {
    QTemporaryDir dir;
    korvane::TQuillexQRCode symbol;
    symbol.Apply({.Data = u"вставка", .Encoding = 5});
    const QString png = dir.filePath("paste.png");
    korvane::SaveSymbolToFile(symbol, png.toStdString(), korvane::TPictureSettings{2, 1});
    Memo()->setPlainText(QStringLiteral("до "));
    Memo()->moveCursor(QTextCursor::End);
    auto* offer = new QMimeData;
    offer->setData(QStringLiteral("image/png"), ReadFile(png));
    QGuiApplication::clipboard()->setMimeData(offer);
    Window->Command(QStringLiteral("actPastePicture"))->trigger();
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("до вставка"));
    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    Window->Command(QStringLiteral("actPastePicture"))->trigger();
    QCOMPARE(Errors, QStringList{QStringLiteral("В буфере обмена нет картинки.")});
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("до вставка"));
  }

  // Several symbols in one picture: their texts one a line in the memo,
  // in reading order (left to right, then top to bottom), through the
  // window's open; past the budget's count, the first are taken and the
  // others counted.
  void severalSymbolsGoInOneALine_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("columns");
    QTest::newRow("side by side") << QStringList{QStringLiteral("left"), QStringLiteral("right")} << 2;
    QTest::newRow("stacked") << QStringList{QStringLiteral("top"), QStringLiteral("bottom")} << 1;
    QTest::newRow("two rows of two") << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                    QStringLiteral("4")}
                                     << 2;
  }
  void severalSymbolsGoInOneALine() {
    QFETCH(QStringList, texts);
    QFETCH(int, columns);
    const int cell = 200;
    const int rows = static_cast<int>((texts.size() + columns - 1) / columns);
    QImage sheet(columns * cell, rows * cell, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < texts.size(); ++i) {
      korvane::TQuillexQRCode symbol;
      symbol.Apply({.Data = texts[i].toStdU16String(), .Encoding = 5});
      painter.drawImage(20 + cell * (i % columns), 20 + cell * (i / columns),
                        SymbolImage(symbol, {.Scale = 4, .CornerThickness = 0}));
    }
    painter.end();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.png"));
    QVERIFY(sheet.save(path));
    Memo()->clear();
    Window->OpenPictureFile(path);
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join(u'\n')));
    QCOMPARE(Memo()->toPlainText(), texts.join(u'\n'));

    // Fewer taken than found: the first, and how many were left out.
    TReadBudget budget;
    budget.MaxSymbols = 1;
    Window->PictureOpener().SetBudget(budget);
    Memo()->clear();
    Guarded([this, &path] { Window->OpenPictureFile(path); });
    QCOMPARE(Memo()->toPlainText(), texts[0]);
    const int left = static_cast<int>(texts.size()) - 1;
    QCOMPARE(Errors, QStringList{QStringLiteral("QR-кодов в картинке: %1; взяты первые 1, %2 %3.")
                                     .arg(texts.size())
                                     .arg(left)
                                     .arg(left == 1 ? u"пропущен" : u"пропущены")});
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TPictureTextTest)
#include "PictureTextTest.moc"
