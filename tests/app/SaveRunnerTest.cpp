// Saving through the window: the threaded save, its progress and
// cancelling, its faults and their messages, and the saved pictures.

#include "SaveRunner.h"
#include "WindowTestSupport.h"

#include "render/drawing/BandProgress.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <locale>
#include <thread>

namespace korvane {

class TSaveRunnerTest : public TWindowTest {
  Q_OBJECT

private slots:
  void saving_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("qr, no filter chosen") << "qr" << 0 << "qr.bmp" << QByteArray("BM");
    QTest::newRow("qr, filter 1") << "qr" << 1 << "qr.bmp" << QByteArray("BM");
    QTest::newRow("qr, filter 2") << "qr" << 2 << "qr.emf" << QByteArray("\x01\x00\x00\x00", 4);
    QTest::newRow("qr, filter 3") << "qr" << 3 << "qr.jpg" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("qr, filter 4") << "qr" << 4 << "qr.png" << QByteArray("\x89PNG");
    QTest::newRow("qr, filter 5") << "qr" << 5 << "qr.svg" << QByteArray("<?xml");
    QTest::newRow("qr, filter 6") << "qr" << 6 << "qr.pdf" << QByteArray("%PDF-1.4");
    QTest::newRow("qr, filter 7") << "qr" << 7 << "qr.eps" << QByteArray("%!PS-Adobe-3.0 EPSF-3.0");
    QTest::newRow("qr.BMP, filter 3") << "qr.BMP" << 3 << "qr.BMP" << QByteArray("BM");
    QTest::newRow("qr.JPG") << "qr.JPG" << 1 << "qr.JPG" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("qr.jpeg") << "qr.jpeg" << 1 << "qr.jpeg" << QByteArray("\xFF\xD8\xFF");
  }

  void saving() {
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    Dialog->NextName = dir.filePath(name);
    Dialog->Filter = filter;
    ClickSave();
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    QFile file(dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(magic));
    QCOMPARE(Dialog->FileName(), dir.filePath(written));  // offered again next time
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
  }

  void savingAtTheWindowsDotSizeAndCorner() {
    QTemporaryDir dir;
    Box("edtScaleToSave")->setValue(10);
    Box("edtCornerThickness")->setValue(0);
    Dialog->NextName = dir.filePath("qr.png");
    ClickSave();
    QImage image(dir.filePath("qr.png"));
    QCOMPARE(image.size(), QSize(330, 330));
  }

  // The window runs in the user's locale (Qt sets LC_ALL from the
  // environment); in Russian, numbers are written with a decimal comma.
  // A save there gives the bytes it gives in "C": before, a PDF had
  // "/MediaBox [0 0 75,7500 75,7500]" and an SVG fill-opacity="0,502".
  void savesTheSameBytesInTheUsersLocale_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"qr.pdf", "qr.eps", "qr.svg", "qr.png", "qr.emf", "qr.bmp", "qr.jpg"}) {
      QTest::newRow(name) << name;
    }
  }

  void savesTheSameBytesInTheUsersLocale() {
    QFETCH(QString, name);
    const bool seeThrough = name.endsWith(".pdf") || name.endsWith(".svg") || name.endsWith(".png");
    Window->SetColours(QColor(0, 0, 128), seeThrough ? QColor(255, 250, 200, 128) : QColor(255, 250, 200));
    Box("edtScaleToSave")->setValue(3);
    Box("edtCornerThickness")->setValue(1);  // 33 * 3 + 2 pixels: 75.75 points
    QTemporaryDir dir;
    const auto save = [&](const char* Locale) {
      QVERIFY2(std::setlocale(LC_ALL, Locale) != nullptr,
               qPrintable(QStringLiteral("%1 is not available: scripts/install-deps.sh generates it").arg(Locale)));
      std::locale::global(std::locale(Locale));
      Dialog->NextName = dir.filePath(QStringLiteral("%1-%2").arg(Locale, name));
      ClickSave();
      std::locale::global(std::locale::classic());
      std::setlocale(LC_ALL, "C");
      QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    };
    save("C");
    save("ru_RU.UTF-8");
    const QByteArray plain = ReadFile(dir.filePath("C-" + name));
    QVERIFY(!plain.isEmpty());
    QCOMPARE(ReadFile(dir.filePath("ru_RU.UTF-8-" + name)), plain);
    if (name.endsWith(".pdf")) QVERIFY(plain.contains("/MediaBox [0 0 75.75 75.75]"));
    if (name.endsWith(".svg")) QVERIFY(plain.contains("fill-opacity=\"0.502\""));
  }

  void unsupportedExtensionIsRefusedWithARussianMessage() {
    QTemporaryDir dir;
    for (const char* extension : {".txt", "."}) {
      Errors.clear();
      const QString name = dir.filePath(QStringLiteral("qr") + extension);
      Dialog->NextName = name;
      ClickSave();
      QCOMPARE(Errors, QStringList{QStringLiteral("Не удалось сохранить «%1»: расширение «%2» не поддерживается; "
                                                  "используйте .bmp, .emf, .jpg, .jpeg, .png, .svg, .pdf или .eps.")
                                       .arg(name, extension)});
    }
    // No extension, and a filter index past the entries adds none.
    Errors.clear();
    Dialog->NextName = dir.filePath("qr");
    Dialog->Filter = 8;
    ClickSave();
    QCOMPARE(Errors, QStringList{QStringLiteral("Не удалось сохранить «%1»: у имени файла нет расширения; "
                                                "используйте .bmp, .emf, .jpg, .jpeg, .png, .svg, .pdf или .eps.")
                                     .arg(dir.filePath("qr"))});
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  }

  void appendedExtensionAsksBeforeReplacing() {
    QTemporaryDir dir;
    QFile old(dir.filePath("qr.bmp"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Dialog->NextName = dir.filePath("qr");
    Dialog->OverwriteAnswer = false;
    ClickSave();
    QCOMPARE(Dialog->Asked, QStringList{dir.filePath("qr.bmp")});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    old.close();

    Dialog->OverwriteAnswer = true;
    ClickSave();
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().startsWith("BM"));

    // A name the user confirmed with its extension is not asked about again.
    Dialog->Asked.clear();
    Dialog->NextName = dir.filePath("qr.bmp");
    ClickSave();
    QVERIFY(Dialog->Asked.isEmpty());
  }

  void cancellingSavesNothing() {
    Dialog->NextName.reset();
    ClickSave();
    QCOMPARE(Dialog->Runs, 1);
    QVERIFY(Errors.isEmpty());
  }

  void savingIntoAMissingFolderShowsTheReason() {
    QTemporaryDir dir;
    Dialog->NextName = dir.filePath("missing/qr.bmp");
    ClickSave();
    QCOMPARE(Errors.size(), 1);
    QVERIFY2(Errors[0].contains("missing/qr.bmp"), qPrintable(Errors[0]));
    QVERIFY(Errors[0].endsWith('.'));
  }

  // A save that fails ends in the error box, which names the path and the
  // reason; the folder is left as it was: the old file intact, no temporary.
  void saveFaults_data() {
    QTest::addColumn<TSaveFault>("fault");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << TSaveFault::MissingFolder << "gone/qr.bmp"
                                    << "Нет такого файла или каталога";
    QTest::newRow("folder as the target") << TSaveFault::FolderAsTarget << "qr.bmp"
                                          << "Это каталог";
    QTest::newRow("link to a folder") << TSaveFault::LinkToAFolder << "qr.bmp"
                                      << "Это каталог";
    QTest::newRow("size limit midway") << TSaveFault::SizeLimit << "qr.bmp"
                                       << "Файл слишком велик";
    QTest::newRow("a pipe nothing reads") << TSaveFault::Fifo << "qr.bmp"
                                          << "Канал никто не читает";
  }

  void saveFaults() {
    QFETCH(TSaveFault, fault);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QDir folder(dir.path());
    WriteFile(dir.filePath("old.bmp"), "old picture");
    switch (fault) {
      case TSaveFault::MissingFolder: break;
      case TSaveFault::FolderAsTarget:
        QVERIFY(folder.mkdir(target));
        WriteFile(dir.filePath(target + "/inside.bmp"), "old picture");
        break;
      case TSaveFault::LinkToAFolder:
        QVERIFY(folder.mkdir("album"));
        std::filesystem::create_directory_symlink("album", dir.filePath(target).toStdString());
        break;
      case TSaveFault::SizeLimit:
        // Dot size 20: a bitmap of 662 x 662 pixels, 55 kB.
        WriteFile(dir.filePath(target), "old picture");
        Box("edtScaleToSave")->setValue(20);
        break;
      case TSaveFault::Fifo: QCOMPARE(::mkfifo(dir.filePath(target).toLocal8Bit().constData(), 0600), 0); break;
    }
    const QStringList before = FolderSnapshot(dir.path());
    Dialog->NextName = dir.filePath(target);
    if (fault == TSaveFault::SizeLimit) {
      const TFileSizeLimit limit(20000);
      QVERIFY(limit.Set());
      ClickSave();
    } else {
      ClickSave();
    }
    QCOMPARE(Errors, QStringList{QStringLiteral("Не удалось записать «%1»: %2.").arg(dir.filePath(target), reason)});
    QCOMPARE(FolderSnapshot(dir.path()), before);
  }

  void savingOverALinkUpdatesTheFileItLeadsTo() {
    // A picture in a shared folder, reached through a link: the shared file
    // gets the new picture and the link stays a link.
    QTemporaryDir dir;
    QDir folder(dir.path());
    QVERIFY(folder.mkdir("shared") && folder.mkdir("pictures"));
    WriteFile(dir.filePath("shared/real.bmp"), "the old picture");
    std::filesystem::create_symlink("../shared/real.bmp", dir.filePath("pictures/qr.bmp").toStdString());
    Dialog->NextName = dir.filePath("pictures/qr.bmp");
    ClickSave();
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    const QFileInfo link(dir.filePath("pictures/qr.bmp"));
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), QFileInfo(dir.filePath("shared/real.bmp")).absoluteFilePath());
    QVERIFY(ReadFile(dir.filePath("shared/real.bmp")).startsWith("BM"));
    QCOMPARE(QDir(dir.filePath("shared")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"real.bmp"});
    QCOMPARE(QDir(dir.filePath("pictures")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"qr.bmp"});
  }

  // A save that lasts shows its progress (here at once) and can be
  // cancelled: the old file stays as it was and nothing else is left. A
  // short save shows nothing.
  void longSaveShowsProgressAndCanBeCancelled() {
    QTemporaryDir dir;
    WriteFile(dir.filePath("qr.jpg"), "old picture");
    const QStringList before = FolderSnapshot(dir.path());
    // 22,700 pixels square.
    Box("edtQuietZone")->setValue(100);
    Box("edtScaleToSave")->setValue(100);
    Box("edtCornerThickness")->setValue(100);
    Window->SetProgressDelay(std::chrono::milliseconds(0));
    const TProgressShows shows;
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, this, [&] {
      auto* progress = Window->findChild<QProgressDialog*>();
      if (progress == nullptr || !progress->isVisible()) return;
      cancel.stop();
      QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    cancel.start(5);
    Dialog->NextName = dir.filePath("qr.jpg");
    ClickSave();
    QVERIFY(!cancel.isActive());
    QCOMPARE(shows.Count, 1);
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    QCOMPARE(FolderSnapshot(dir.path()), before);
    QVERIFY(Window->findChild<QProgressDialog*>() == nullptr);

    // The window goes on as before: a short save, with the usual delay,
    // writes its file and shows no dialog.
    Window->SetProgressDelay(std::chrono::milliseconds(500));
    Box("edtScaleToSave")->setValue(1);
    ClickSave();
    QCOMPARE(shows.Count, 1);
    QVERIFY(ReadFile(dir.filePath("qr.jpg")).startsWith("\xFF\xD8\xFF"));
  }

  // Saves in the chosen colours, each format read back: the 1-bit BMP's
  // palette, the PNG's pixels with the background's opacity, the JPEG's
  // pixels, the SVG's fills; zbar reads the raster pictures.
  void savesInTheChosenColours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("background");
    for (const char* name : {"qr.bmp", "qr.png", "qr.jpg", "qr.svg", "qr.emf"}) {
      QTest::addRow("%s, opaque", name) << name << QColor(255, 250, 200);
      QTest::addRow("%s, transparent", name) << name << QColor(255, 250, 200, 0);
    }
  }

  void savesInTheChosenColours() {
    QFETCH(QString, name);
    QFETCH(QColor, background);
    const QColor navy(0, 0, 128);
    Window->SetColours(navy, background);
    QTemporaryDir dir;
    Box("edtScaleToSave")->setValue(4);
    Box("edtCornerThickness")->setValue(8);
    Dialog->NextName = dir.filePath(name);
    // Formats without opacity say so before a transparent background is
    // saved over white; declined, nothing is written.
    const bool told = background.alpha() < 255 && !name.endsWith(".png") && !name.endsWith(".svg");
    if (told) {
      QCOMPARE(AnsweringBoxes([this] { ClickSave(); }).size(), 1);
      QVERIFY(!QFile::exists(dir.filePath(name)));
    }
    const QStringList notices = AnsweringBoxes([this] { ClickSave(); }, QStringLiteral("Сохранить поверх белого"));
    QCOMPARE(notices.size(), told ? 1 : 0);
    if (told) {
      QVERIFY2(notices[0].contains(name.mid(3).toUpper().replace("JPG", "JPEG")) && notices[0].contains("прозрачн"),
               qPrintable(notices[0]));
    }
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    const QByteArray bytes = ReadFile(dir.filePath(name));
    // Formats without opacity show the background over white.
    const QColor shown = background.alpha() == 255 ? background : QColor(Qt::white);
    const auto near = [](QRgb a, QColor b, int tolerance) {
      return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
             std::abs(qBlue(a) - b.blue()) <= tolerance;
    };
    if (name.endsWith(".svg")) {
      QVERIFY(bytes.contains("fill=\"#000080\""));
      QVERIFY(bytes.contains("fill=\"#fffac8\""));
      QCOMPARE(bytes.contains("fill-opacity=\"0\""), background.alpha() == 0);
      return;
    }
    if (name.endsWith(".emf")) {
      // COLORREF 0x00BBGGRR of the brushes, as the metafile records them.
      QVERIFY(bytes.contains(QByteArray("\x00\x00\x80\x00", 4)));
      QVERIFY(bytes.contains(QByteArray::fromHex(QByteArray::number(shown.red(), 16).rightJustified(2, '0') +
                                                 QByteArray::number(shown.green(), 16).rightJustified(2, '0') +
                                                 QByteArray::number(shown.blue(), 16).rightJustified(2, '0') + "00")));
      return;
    }
    if (name.endsWith(".bmp")) {
      QCOMPARE(static_cast<int>(bytes.at(28)), 1);  // biBitCount
      QCOMPARE(bytes.mid(54, 8), QByteArray("\x80\x00\x00\x00", 4) + QByteArray(1, char(shown.blue())) +
                                     QByteArray(1, char(shown.green())) + QByteArray(1, char(shown.red())) +
                                     QByteArray(1, '\0'));
    }
    const QImage image = QImage::fromData(bytes);
    QCOMPARE(image.size(), QSize(33 * 4 + 16, 33 * 4 + 16));
    const int tolerance = name.endsWith(".jpg") ? 16 : 0;
    QVERIFY(near(image.pixel(0, 0), name.endsWith(".png") ? background : shown, tolerance));
    QVERIFY(near(image.pixel(image.width() - 4, image.height() - 4), navy, tolerance));  // the corner line
    QCOMPARE(qAlpha(image.pixel(0, 0)), name.endsWith(".png") ? background.alpha() : 255);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    QCOMPARE(DecodeImage(flat), Utf8WithMark(u"Коронавирус\r\n"));
  }

  // The runner alone: a save that completes, one that fails (its error
  // raised again), and one cancelled while it draws its bands, with the
  // progress dialog shown.
  void runnerCompletesFailsAndCancels() {
    using namespace std::chrono_literals;
    TSaveRunner runner(nullptr);
    QVERIFY(!runner.Running());
    bool ran = false;
    QVERIFY(runner.Run(QStringLiteral("done"), [&ran] { ran = true; }));
    QVERIFY(ran);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             runner.Run(QStringLiteral("failed"), [] { throw std::runtime_error("disk full"); }));
    QVERIFY(!runner.Running());

    runner.SetProgressDelay(0ms);
    TProgressShows shows;
    bool runningMeanwhile = false;
    std::atomic<int> bands{0};
    QTimer::singleShot(200, [&runner, &runningMeanwhile] {
      runningMeanwhile = runner.Running();
      runner.Cancel();
    });
    QVERIFY(!runner.Run(QStringLiteral("cancelled"), [&bands] {
      for (;;) {
        NotifyBandDrawn(1, 1'000'000);
        ++bands;
        std::this_thread::sleep_for(1ms);
      }
    }));
    QVERIFY(runningMeanwhile);
    QVERIFY(bands > 0);
    QVERIFY(!runner.Running());
    QVERIFY(shows.Count >= 1);
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TSaveRunnerTest)
#include "SaveRunnerTest.moc"
