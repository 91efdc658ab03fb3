// The main window, driven as a user drives it (offscreen platform).

#include "ErrorBox.h"
#include "MainForm.h"
#include "PreviewBox.h"
#include "WindowTestSupport.h"

#include "qrcode/Utf8.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// The save dialog's stand-in: answers with a prepared name and filter and
// records what the window asks of it.
class TFakeSaveDialog final : public TSaveDialog {
public:
  bool Execute() override {
    ++Runs;
    if (!NextName) return false;
    FName = *NextName;
    return true;
  }
  QString FileName() const override { return FName; }
  void SetFileName(const QString& Name) override { FName = Name; }
  int FilterIndex() const override { return Filter; }
  bool ConfirmOverwrite(const QString& Name) override {
    Asked << Name;
    return OverwriteAnswer;
  }

  std::optional<QString> NextName;
  int Filter = 1;
  bool OverwriteAnswer = true;
  int Runs = 0;
  QStringList Asked;

private:
  QString FName;
};

using korvane::test::DecodePreview;

QRgb PreviewPixel(TfrmMain& window, int x, int y) {
  return window.findChild<TPreviewBox*>("pbPreview")->grab().toImage().pixel(x, y);
}

std::string Utf8WithMark(const std::u16string& text) { return "\xEF\xBB\xBF" + korvane::ToUtf8(text); }

void WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(content), content.size());
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Everything under a folder, hidden entries too, sorted: the relative path
// and what it is, with the content of a file.
QStringList FolderSnapshot(const QString& root) {
  QStringList lines;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo entry = it.nextFileInfo();
    QString line = QDir(root).relativeFilePath(entry.filePath()) + QStringLiteral(": ");
    if (entry.isSymLink()) {
      line += QStringLiteral("link to ") + entry.symLinkTarget();
    } else if (entry.isDir()) {
      line += QStringLiteral("folder");
    } else {
      line += QStringLiteral("file ") + QString::fromLatin1(ReadFile(entry.filePath()).toHex());
    }
    lines << line;
  }
  lines.sort();
  return lines;
}

// A soft file-size limit for this process while it lives, with SIGXFSZ
// ignored so that a write over it fails with EFBIG instead of ending the
// program; both are put back afterwards.
class TFileSizeLimit final {
public:
  explicit TFileSizeLimit(rlim_t bytes) : FHandler(std::signal(SIGXFSZ, SIG_IGN)) {
    FHad = getrlimit(RLIMIT_FSIZE, &FOld) == 0;
    rlimit limit = FOld;
    limit.rlim_cur = bytes;
    FSet = FHad && setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~TFileSizeLimit() {
    if (FHad) setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
  bool Set() const { return FSet; }

private:
  void (*FHandler)(int);
  rlimit FOld{};
  bool FHad = false;
  bool FSet = false;
};

// How a save fault is arranged in the folder.
enum class TSaveFault { MissingFolder, FolderAsTarget, LinkToAFolder, SizeLimit };

}  // namespace

Q_DECLARE_METATYPE(TSaveFault)

class TMainFormTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<TfrmMain> Window;
  TFakeSaveDialog* Dialog = nullptr;
  QStringList Errors;
  int Encodes = 0;

  QPlainTextEdit* Memo() { return Window->findChild<QPlainTextEdit*>("mmoText"); }
  QSpinBox* Box(const char* name) { return Window->findChild<QSpinBox*>(name); }
  void ClickSave() { QTest::mouseClick(Window->findChild<QPushButton*>("btnSaveToFile"), Qt::LeftButton); }

private slots:
  void init() {
    Errors.clear();
    SetErrorSink([this](const QString& text) { Errors << text; });
    auto dialog = std::make_unique<TFakeSaveDialog>();
    Dialog = dialog.get();
    Window = std::make_unique<TfrmMain>(nullptr, std::move(dialog));
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    Encodes = 0;
    Window->Symbol().SetOnBeforeUpdate([this](korvane::TQuillexQRCode&) { ++Encodes; });
  }

  void cleanup() {
    Window.reset();
    SetErrorSink(nullptr);
  }

  void startShowsTheInitialSymbol() {
    QCOMPARE(Window->windowTitle(), QStringLiteral("  Korvane"));
    QCOMPARE(Window->size(), QSize(713, 384));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Коронавирус\n"));
    QCOMPARE(Window->Symbol().Data(), u"Коронавирус\r\n");
    QCOMPARE(Window->Symbol().Rows(), 33);
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    // Black on white, with the corner line in the bottom-right corner.
    QCOMPARE(PreviewPixel(*Window, 0, 0), qRgb(255, 255, 255));
    QCOMPARE(PreviewPixel(*Window, 299, 299), qRgb(0, 0, 0));
  }

  // Run on its own under QT_SCALE_FACTOR too: every preview pixel is black
  // or white (nothing smoothed) and the picture fills the device pixels.
  void previewIsCrispAtAnyScale() {
    const QPixmap shot = Window->findChild<TPreviewBox*>("pbPreview")->grab();
    const QImage image = shot.toImage();
    QCOMPARE(image.width(), qRound(300 * shot.devicePixelRatio()));
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y) & 0xFFFFFF;
        QVERIFY2(p == 0 || p == 0xFFFFFF, qPrintable(QStringLiteral("grey at %1,%2").arg(x).arg(y)));
        black += p == 0;
      }
    }
    QVERIFY(black > image.width() * image.height() / 5);
  }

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

  void theMemoHoldsAtMost1500Characters() {
    QGuiApplication::clipboard()->setText(QString(2000, u'x'));
    Memo()->selectAll();
    Memo()->paste();
    QCOMPARE(Memo()->toPlainText().size(), 1500);
    QCOMPARE(Encodes, 1);
  }

  void quietZone_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::newRow("0") << "0" << 25;
    QTest::newRow("empty means 4") << "" << 33;
    QTest::newRow("100") << "100" << 225;
  }
  void quietZone() {
    QFETCH(QString, text);
    QFETCH(int, rows);
    QSpinBox* box = Box("edtQuietZone");
    box->setValue(7);
    box->findChild<QLineEdit*>()->setText(text);
    QCOMPARE(Window->Symbol().Rows(), rows);
    QCOMPARE(Encodes, 2);  // one for each change of the text
  }

  void quietZoneStepsWithTheArrowKeys() {
    QSpinBox* box = Box("edtQuietZone");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(Window->Symbol().QuietZone(), 5);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(Window->Symbol().QuietZone(), 3);
    box->setValue(100);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(Window->Symbol().QuietZone(), 100);
  }

  void cornerThicknessMovesTheSymbolArea() {
    Box("edtCornerThickness")->setValue(0);
    QCOMPARE(Encodes, 0);  // repainted, not encoded
    QCOMPARE(PreviewPixel(*Window, 299, 299), qRgb(255, 255, 255));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));

    Box("edtCornerThickness")->setValue(100);
    // The symbol in the middle 100 x 100, the bars 100 thick outside the
    // lower half of its right edge and the right half of its bottom edge.
    QCOMPARE(PreviewPixel(*Window, 250, 250), qRgb(0, 0, 0));
    QCOMPARE(PreviewPixel(*Window, 250, 160), qRgb(0, 0, 0));
    QCOMPARE(PreviewPixel(*Window, 250, 120), qRgb(255, 255, 255));
    QCOMPARE(PreviewPixel(*Window, 120, 250), qRgb(255, 255, 255));
    QCOMPARE(PreviewPixel(*Window, 50, 50), qRgb(255, 255, 255));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));

    Box("edtScaleToSave")->setValue(9);
    QCOMPARE(Encodes, 0);
  }

  void textTooLongShowsTheErrorAndKeepsTheSymbol() {
    Memo()->setPlainText(QString(1480, u'ж'));
    QCOMPARE(Errors, QStringList{QStringLiteral("Trying to store too many bytes.")});
    QCOMPARE(Window->Symbol().Rows(), 33);
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    Memo()->setPlainText(QStringLiteral("снова"));
    QCOMPARE(Errors.size(), 1);
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"снова"));
  }

  void saving_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("qr, filter 1") << "qr" << 1 << "qr.bmp" << QByteArray("BM");
    QTest::newRow("qr, filter 2") << "qr" << 2 << "qr.emf" << QByteArray("\x01\x00\x00\x00", 4);
    QTest::newRow("qr, filter 3") << "qr" << 3 << "qr.jpg" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("qr, filter 4") << "qr" << 4 << "qr.png" << QByteArray("\x89PNG");
    QTest::newRow("qr, filter 5") << "qr" << 5 << "qr.svg" << QByteArray("<?xml");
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

  void unsupportedExtensionIsRefusedWithAMessage() {
    QTemporaryDir dir;
    for (const char* name : {"qr.txt", "qr."}) {
      Errors.clear();
      Dialog->NextName = dir.filePath(name);
      ClickSave();
      QCOMPARE(Errors.size(), 1);
      QVERIFY2(Errors[0].contains(".bmp") && Errors[0].contains(".svg"), qPrintable(Errors[0]));
    }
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
    QTest::newRow("missing folder") << TSaveFault::MissingFolder << "gone/qr.bmp" << "No such file or directory";
    QTest::newRow("folder as the target") << TSaveFault::FolderAsTarget << "qr.bmp" << "Is a directory";
    QTest::newRow("link to a folder") << TSaveFault::LinkToAFolder << "qr.bmp" << "Is a directory";
    QTest::newRow("size limit midway") << TSaveFault::SizeLimit << "qr.bmp" << "File too large";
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
    QCOMPARE(Errors, QStringList{QStringLiteral("Cannot write \"%1\": %2.").arg(dir.filePath(target), reason)});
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

  void copyPutsThePictureOnTheClipboard() {
    Box("edtScaleToSave")->setValue(3);
    Window->pbPreviewCopy();
    const QImage image = QGuiApplication::clipboard()->image();
    QCOMPARE(image.size(), QSize(33 * 3 + 2, 33 * 3 + 2));
  }
};

QTEST_MAIN(TMainFormTest)
#include "tst_mainform.moc"
