// Opening a picture never holds up the window: what is not a regular file
// is refused at once, and a picture that takes long is read off the
// window's thread, with a progress dialog whose Cancel gives the window
// back at once.

#include "WindowTestSupport.h"

#include "PictureOpener.h"

#include "support/CraftedPictures.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <thread>

namespace korvane {

class TPictureOpenerTest : public TWindowTest {
  Q_OBJECT

  QTemporaryDir Dir;

  // A picture of Side × Side pixels covered with symbols of Text, as a PNG.
  QString TiledSymbols(int Side, const std::u16string& Text) {
    korvane::TQuillexQRCode symbol;
    symbol.Apply({.Data = Text, .Encoding = 5});
    const QImage one = SymbolImage(symbol, {.Scale = 4, .CornerThickness = 0});
    QImage tiled(Side, Side, QImage::Format_Grayscale8);
    QPainter painter(&tiled);
    painter.drawTiledPixmap(tiled.rect(), QPixmap::fromImage(one));
    painter.end();
    const QString path = Dir.filePath(QStringLiteral("tiled-%1.png").arg(Side));
    tiled.save(path);
    return path;
  }

  // Runs Action while Step is called every few milliseconds with the
  // progress dialog (null until it shows); returns how often it was called.
  int WhileProgress(const std::function<void()>& Action, const std::function<void(QProgressDialog*)>& Step) {
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks, &Step] {
      ++ticks;
      auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
      Step(progress != nullptr && progress->isVisible() ? progress : nullptr);
    });
    tick.start(5);
    Action();
    return ticks;
  }

private slots:
  void init() {
    TWindowTest::init();
    Window->SetProgressDelay(std::chrono::milliseconds(0));
  }

  // A named pipe, a device, a folder, a link to one: refused at once, with
  // the reason, and the memo as it was.
  void onlyRegularFilesAreRead_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("makes");
    QTest::newRow("named pipe") << "fifo.png"
                                << "fifo";
    QTest::newRow("link to a named pipe") << "link.png"
                                          << "link to fifo";
    QTest::newRow("device") << "null.png"
                            << "link to /dev/null";
    QTest::newRow("folder") << "folder.png"
                            << "folder";
  }
  void onlyRegularFilesAreRead() {
    QFETCH(QString, name);
    QFETCH(QString, makes);
    const QString path = Dir.filePath(name);
    const QString fifo = Dir.filePath(QStringLiteral("fifo.png"));
    if (!QFileInfo::exists(fifo)) QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (makes == u"link to fifo") QVERIFY(QFile::link(fifo, path));
    if (makes == u"link to /dev/null") QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
    if (makes == u"folder") QVERIFY(QDir().mkpath(path));
    const QString before = Memo()->toPlainText();
    Guarded([this, &path] { Window->OpenPictureFile(path); });
    QCOMPARE(Errors.size(), 1);
    QCOMPARE(Errors[0], QStringLiteral("Не удалось открыть «%1»: это не обычный файл.").arg(name));
    QCOMPARE(Memo()->toPlainText(), before);
    QCOMPARE(Window->PictureOpener().Unfinished(), 0);
  }

  // A picture that takes long: the window goes on handling its events with
  // the progress dialog up, and gets the text in the end.
  void slowPictureKeepsTheWindowGoing() {
    const QString picture = TiledSymbols(1024, u"tile");
    bool shown = false;
    const int ticks = WhileProgress([this, &picture] { Window->OpenPictureFile(picture); },
                                    [&shown](QProgressDialog* progress) { shown = shown || progress != nullptr; });
    QVERIFY(ticks > 0);
    QVERIFY(shown);
    QVERIFY(Memo()->toPlainText().startsWith(QStringLiteral("tile\ntile")));
    QVERIFY(Errors.isEmpty());
  }

  // Cancel gives the window back at once, with the memo as it was; the
  // work is told and ends by itself.
  void slowPictureCanBeCancelled() {
    const QString picture = TiledSymbols(4096, u"tile");
    const QString before = Memo()->toPlainText();
    bool cancelled = false;
    WhileProgress([this, &picture] { Window->OpenPictureFile(picture); },
                  [&cancelled](QProgressDialog* progress) {
                    if (progress == nullptr || cancelled) return;
                    cancelled = true;
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                  });
    QVERIFY(cancelled);
    QCOMPARE(Memo()->toPlainText(), before);
    QVERIFY(Errors.isEmpty());
    // The window answers meanwhile: typing goes in.
    QTest::keyClicks(Memo(), QStringLiteral("x"));
    QVERIFY(Memo()->toPlainText().contains(u'x'));
    // What the work finds once it has ended is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(Window->PictureOpener().Unfinished(), 0, 300000);
    QVERIFY(!Memo()->toPlainText().contains(QStringLiteral("tile")));
  }

  // Cancel returns at once, while the work is still under way; the stop
  // reaches the work, and what it gives late is dropped. Closing the window
  // gives the opening up too.
  void cancelReturnsAtOnceAndDropsTheLateResult() {
    std::atomic<bool> sawIt{false};
    std::atomic<bool> release{false};
    const auto work = [&sawIt, &release](const TReadBudget& Budget) {
      while (!Budget.Stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sawIt = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return TPictureText{QStringLiteral("too late"), QString()};
    };
    std::optional<TPictureText> read;
    WhileProgress([this, &read, &work] { read = Window->PictureOpener().Run(QStringLiteral("…"), work); },
                  [](QProgressDialog* progress) {
                    if (progress != nullptr) QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                  });
    QVERIFY(!read);
    // Back before the work has ended.
    QCOMPARE(Window->PictureOpener().Unfinished(), 1);
    QTRY_VERIFY(sawIt);
    release = true;
    QTRY_COMPARE(Window->PictureOpener().Unfinished(), 0);

    sawIt = false;
    WhileProgress([this, &read, &work] { read = Window->PictureOpener().Run(QStringLiteral("…"), work); },
                  [this](QProgressDialog* progress) {
                    if (progress != nullptr) Window->close();
                  });
    QVERIFY(!read);
    QTRY_VERIFY(sawIt);
    QVERIFY(!Window->isVisible());
  }

  // Pictures made to cost much from few bytes are refused by the readers'
  // budget, in the window's words with the budget's figures, while the
  // window goes on; the memo as it was.
  void hostilePicturesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const auto bytes = [](const std::vector<std::uint8_t>& File) {
      return QByteArray(reinterpret_cast<const char*>(File.data()), static_cast<qsizetype>(File.size()));
    };
    QTest::newRow("JPEG of 30000 x 30000 pixels")
        << bytes(test::ProgressiveJpeg(30000, 30000, 3))
        << QStringLiteral("в ней больше 268435456 точек (16384 × 16384) или сторона длиннее 65536 точек");
    QTest::newRow("JPEG bomb: 2 GiB of coefficients")
        << bytes(test::ProgressiveJpeg(16384, 16384, 4))
        << QStringLiteral("декодирование картинки JPEG заняло бы больше разрешённых 256 МиБ памяти");
    QTest::newRow("JPEG of 1000 scans") << bytes(test::ProgressiveJpeg(1024, 1024, 1, 1000))
                                        << QStringLiteral("в картинке JPEG больше 100 сканов");
    QTest::newRow("PNG of 70000 x 1 pixels")
        << bytes(test::PngWithEndlessData(70000, 1, 0))
        << QStringLiteral("в ней больше 268435456 точек (16384 × 16384) или сторона длиннее 65536 точек");
    QTest::newRow("file of 17 MiB") << QByteArray(17 << 20, '\0')
                                    << QStringLiteral("файл больше 16 МиБ: такой как картинка не читается");
    QTest::newRow("PNG cut short") << bytes(test::PngWithEndlessData(8, 8, 0)).left(40)
                                   << QStringLiteral("она повреждена или такого вида не читается");
  }
  void hostilePicturesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = Dir.filePath(QStringLiteral("hostile.jpg"));
    WriteFile(path, bytes);
    const QString before = Memo()->toPlainText();
    Guarded([this, &path] { Window->OpenPictureFile(path); });
    QCOMPARE(Errors.size(), 1);
    QVERIFY2(Errors[0].startsWith(QStringLiteral("Не удалось прочитать «hostile.jpg»: ")), qPrintable(Errors[0]));
    QVERIFY2(Errors[0].contains(message), qPrintable(Errors[0]));
    QCOMPARE(Memo()->toPlainText(), before);
    QCOMPARE(Window->PictureOpener().Unfinished(), 0);
    // Nothing left running: the window takes typing at once.
    QTest::keyClicks(Memo(), QStringLiteral("x"));
    QVERIFY(Memo()->toPlainText().contains(u'x'));
  }

  // Time runs out: the opening is given up and says so.
  void aPictureOverTimeSaysSo() {
    TReadBudget budget;
    budget.TimeLimit = std::chrono::milliseconds(1);
    Window->PictureOpener().SetBudget(budget);
    const QString picture = TiledSymbols(1024, u"tile");
    Guarded([this, &picture] { Window->OpenPictureFile(picture); });
    QCOMPARE(Errors, QStringList{QStringLiteral("Не удалось прочитать «tiled-1024.png»: чтение заняло больше 1 с, "
                                                "больше, чем отводится на картинку.")});
  }

  // A picture of more than the 1000 symbols taken: the first 1000 go in
  // (as much as the memo holds) and the window says how many were left out.
  void pastTheSymbolsTakenSaysHowMany() {
    const QString picture = TiledSymbols(4096, u"tile");
    Memo()->clear();
    Guarded([this, &picture] { Window->OpenPictureFile(picture); });
    QVERIFY(Memo()->toPlainText().startsWith(QStringLiteral("tile\ntile")));
    QCOMPARE(Errors.size(), 1);
    const QRegularExpression note(
        QStringLiteral("^QR-кодов в картинке: (\\d+); взяты первые 1000, (\\d+) пропущено\\.$"));
    const auto match = note.match(Errors[0]);
    QVERIFY2(match.hasMatch(), qPrintable(Errors[0]));
    QCOMPARE(match.captured(1).toInt() - 1000, match.captured(2).toInt());
    QVERIFY(match.captured(2).toInt() > 0);
  }

  // A symbol light on dark opens as it does with --decode.
  void lightOnDarkOpens() {
    korvane::TQuillexQRCode symbol;
    symbol.Apply({.Data = u"светлый на тёмном", .Encoding = 5});
    QImage picture = SymbolImage(symbol, {.Scale = 4, .CornerThickness = 0}).convertToFormat(QImage::Format_RGB32);
    picture.invertPixels();
    const QString path = Dir.filePath(QStringLiteral("negative.png"));
    QVERIFY(picture.save(path));
    Window->OpenPictureFile(path);
    QVERIFY(Errors.isEmpty());
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("светлый на тёмном"));
  }

  // A picture pasted as an image (not a file) is decoded off the window's
  // thread, with the progress dialog and its Cancel.
  void pastedImageIsDecodedOffTheThread() {
    const QImage tiled(TiledSymbols(1024, u"tile"));
    QGuiApplication::clipboard()->setImage(tiled);
    Memo()->clear();
    bool shown = false;
    const int ticks = WhileProgress([this] { Window->Command(QStringLiteral("actPastePicture"))->trigger(); },
                                    [&shown](QProgressDialog* progress) { shown = shown || progress != nullptr; });
    QVERIFY(ticks > 0);
    QVERIFY(shown);
    QVERIFY2(Memo()->toPlainText().startsWith(QStringLiteral("tile\ntile")), qPrintable(Memo()->toPlainText()));
    QVERIFY(Errors.isEmpty());

    // Cancelled: nothing goes in.
    QGuiApplication::clipboard()->setImage(QImage(TiledSymbols(4096, u"tile")));
    Memo()->clear();
    bool cancelled = false;
    WhileProgress([this] { Window->Command(QStringLiteral("actPastePicture"))->trigger(); },
                  [&cancelled](QProgressDialog* progress) {
                    if (progress == nullptr || cancelled) return;
                    cancelled = true;
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                  });
    QVERIFY(cancelled);
    QTRY_COMPARE_WITH_TIMEOUT(Window->PictureOpener().Unfinished(), 0, 300000);
    QCOMPARE(Memo()->toPlainText(), QString());
    QVERIFY(Errors.isEmpty());
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TPictureOpenerTest)
#include "PictureOpenerTest.moc"
