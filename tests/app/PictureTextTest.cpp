// Opening a picture: the text of its symbols into the memo.

#include "WindowTestSupport.h"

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
};

}  // namespace korvane

QTEST_MAIN(korvane::TPictureTextTest)
#include "PictureTextTest.moc"
