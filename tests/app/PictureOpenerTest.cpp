// Opening a picture never holds up the window: what is not a regular file
// is refused at once, and a picture that takes long is read off the
// window's thread, with a progress dialog whose Cancel gives the window
// back at once.

#include "WindowTestSupport.h"

#include "PictureOpener.h"

#include <sys/stat.h>
#include <sys/types.h>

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
    QTRY_COMPARE_WITH_TIMEOUT(Window->PictureOpener().Unfinished(), 0, 300000);
  }

  // The flag reaches the work, which stops where it looks; closing the
  // window gives the opening up too.
  void cancellingReachesTheWork() {
    std::atomic<bool> sawIt{false};
    const auto work = [&sawIt](const std::atomic<bool>& Cancelled) {
      while (!Cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sawIt = true;
      return TPictureText{QStringLiteral("too late"), QString()};
    };
    std::optional<TPictureText> read;
    WhileProgress([this, &read, &work] { read = Window->PictureOpener().Run(QStringLiteral("…"), work); },
                  [](QProgressDialog* progress) {
                    if (progress != nullptr) QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                  });
    QVERIFY(!read);
    QTRY_VERIFY(sawIt);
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
};

}  // namespace korvane

QTEST_MAIN(korvane::TPictureOpenerTest)
#include "PictureOpenerTest.moc"
