// The main window, driven as a user drives it (offscreen platform).

#include "ErrorBox.h"
#include "MainForm.h"
#include "Messages.h"
#include "PreviewBox.h"
#include "SaveDialog.h"
#include "WindowTestSupport.h"

#include "qrcode/Utf8.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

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
    } else if (!entry.isFile()) {
      line += QStringLiteral("special file");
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
enum class TSaveFault { MissingFolder, FolderAsTarget, LinkToAFolder, SizeLimit, Fifo };

// Counts the progress dialogs shown while it lives.
class TProgressShows final : public QObject {
public:
  TProgressShows() { qApp->installEventFilter(this); }
  int Count = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The platform reports a window shown once more, spontaneously.
    if (event->type() == QEvent::Show && !event->spontaneous() && qobject_cast<QProgressDialog*>(watched) != nullptr) {
      ++Count;
    }
    return false;
  }
};

// The picture's side in a saved SVG file.
int SvgWidth(const QByteArray& svg) {
  const auto match = QRegularExpression(QStringLiteral("<svg [^>]*width=\"(\\d+)\"")).match(QString::fromUtf8(svg));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// What zbar reads in a picture: the payload's bytes, or "" for no symbol.
std::string DecodeImage(const QImage& picture) {
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < grey.height(); ++y) {
    pixels.insert(pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
  }
  const auto found = korvane::test::DecodeWithZbar(pixels, grey.width(), grey.height());
  return found.size() == 1 ? found[0] : std::string();
}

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
  void initTestCase() {
    // The window's texts, as the program loads them on a system in a
    // language the program has no translation into: Russian.
    QVERIFY(InstallTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
  }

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

  void windowHasItsIconInEverySize() {
    const QIcon icon = Window->windowIcon();
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
      QVERIFY2(icon.availableSizes().contains(QSize(side, side)), qPrintable(QString::number(side)));
      QCOMPARE(icon.pixmap(QSize(side, side)).size(), QSize(side, side));
    }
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

  // A box emptied and left (by Tab or a click elsewhere) shows its last
  // valid value again; whatever the three boxes show then is what the
  // symbol and a saved picture use.
  void boxLeftEmptyShowsWhatIsUsed_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("byClick");
    for (const char* box : {"edtQuietZone", "edtCornerThickness", "edtScaleToSave"}) {
      QTest::addRow("%s, Tab", box) << box << false;
      QTest::addRow("%s, click in the memo", box) << box << true;
    }
  }
  void boxLeftEmptyShowsWhatIsUsed() {
    QFETCH(QString, box);
    QFETCH(bool, byClick);
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QSpinBox* edited = Box(qPrintable(box));
    edited->setValue(10);
    edited->setFocus();
    QTRY_VERIFY(edited->hasFocus());
    edited->selectAll();
    QTest::keyClick(edited, Qt::Key_Backspace);
    QCOMPARE(edited->findChild<QLineEdit*>()->text(), QString());
    if (byClick) {
      QTest::mouseClick(Memo()->viewport(), Qt::LeftButton);
    } else {
      QTest::keyClick(edited, Qt::Key_Tab);
    }
    QTRY_VERIFY(!edited->hasFocus());

    const auto shown = [this](const char* name) {
      bool ok = false;
      const int value = Box(name)->findChild<QLineEdit*>()->text().toInt(&ok);
      return ok ? value : -1;
    };
    const int quietZone = shown("edtQuietZone");
    const int corner = shown("edtCornerThickness");
    const int dot = shown("edtScaleToSave");
    QCOMPARE(Box(qPrintable(box))->findChild<QLineEdit*>()->text(), QStringLiteral("10"));
    QCOMPARE(Window->Symbol().QuietZone(), quietZone);

    QTemporaryDir dir;
    Dialog->NextName = dir.filePath("qr.bmp");
    ClickSave();
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    const int side = (25 + 2 * quietZone) * dot + 2 * corner;  // 25 modules: the initial text
    QCOMPARE(QImage(dir.filePath("qr.bmp")).size(), QSize(side, side));
  }

  // Leaving a box also happens when the window goes away with the focus in
  // it.
  void windowClosesWithTheFocusInABox() {
    for (const char* box : {"edtQuietZone", "edtCornerThickness", "edtScaleToSave"}) {
      init();
      Window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(Window.get()));
      Box(box)->setFocus();
      QTRY_VERIFY(Box(box)->hasFocus());
      Box(box)->selectAll();
      QTest::keyClick(Box(box), Qt::Key_Backspace);
      Window.reset();
    }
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

  void unsupportedExtensionIsRefusedWithARussianMessage() {
    QTemporaryDir dir;
    for (const char* extension : {".txt", "."}) {
      Errors.clear();
      const QString name = dir.filePath(QStringLiteral("qr") + extension);
      Dialog->NextName = name;
      ClickSave();
      QCOMPARE(Errors, QStringList{QStringLiteral("Не удалось сохранить «%1»: расширение «%2» не поддерживается; "
                                                  "используйте .bmp, .emf, .jpg, .jpeg, .png или .svg.")
                                       .arg(name, extension)});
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
    QTest::newRow("missing folder") << TSaveFault::MissingFolder << "gone/qr.bmp" << "Нет такого файла или каталога";
    QTest::newRow("folder as the target") << TSaveFault::FolderAsTarget << "qr.bmp" << "Это каталог";
    QTest::newRow("link to a folder") << TSaveFault::LinkToAFolder << "qr.bmp" << "Это каталог";
    QTest::newRow("size limit midway") << TSaveFault::SizeLimit << "qr.bmp" << "Файл слишком велик";
    QTest::newRow("a pipe nothing reads") << TSaveFault::Fifo << "qr.bmp" << "Канал никто не читает";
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

  // Qt splits a filter's patterns at spaces: each entry must come out as
  // the patterns it names.
  void saveDialogFiltersAsQtParsesThem() {
    TQtSaveDialog dialog(Window.get());
    auto* files = Window->findChild<QFileDialog*>();
    QVERIFY(files != nullptr);
    const QList<std::pair<QString, QStringList>> expected = {
        {"Bitmap (*.bmp)", {"*.bmp"}},
        {"Metafile (*.emf)", {"*.emf"}},
        {"JPEG (*.jpeg *.jpg)", {"*.jpeg", "*.jpg"}},
        {"PNG (*.png)", {"*.png"}},
        {"SVG (*.svg)", {"*.svg"}},
    };
    QCOMPARE(files->nameFilters().size(), expected.size());
    auto* model = files->findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    QCOMPARE(model->nameFilters(), expected[0].second);  // the first is chosen at start
    for (qsizetype i = expected.size() - 1; i >= 0; --i) {
      QCOMPARE(files->nameFilters()[i], expected[i].first);
      files->selectNameFilter(expected[i].first);
      QCOMPARE(model->nameFilters(), expected[i].second);
      QCOMPARE(dialog.FilterIndex(), i + 1);
    }
  }

  void saveDialogOpensInPicturesThenInTheLastFolder() {
    QTemporaryDir home;
    const QString pictures = home.filePath("Изображения");
    const QString elsewhere = home.filePath("elsewhere");
    QVERIFY(QDir().mkpath(pictures) && QDir().mkpath(elsewhere));
    WriteFile(home.filePath("user-dirs.dirs"), "XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const auto restore = qScopeGuard([&] {
      if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), pictures);

    TQtSaveDialog dialog(Window.get());
    QStringList opened;
    const auto answer = [&](const QString& name) {
      QTimer::singleShot(0, this, [&, name] {
        auto* files = Window->findChild<QFileDialog*>();
        opened << files->directory().absolutePath();
        if (name.isEmpty()) {
          files->reject();
        } else {
          files->selectFile(name);
          static_cast<QDialog*>(files)->accept();
        }
      });
    };
    answer(elsewhere + "/qr.png");
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), elsewhere + "/qr.png");
    answer(QString());
    QVERIFY(!dialog.Execute());
    QCOMPARE(opened, QStringList({pictures, elsewhere}));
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

  // The clipboard gets a PNG of the dot size's picture, at a whole dot size
  // small enough for at most 4096 pixels a side, and the SVG at the dot
  // size itself.
  void copyOffersAPngAndTheSvg_data() {
    QTest::addColumn<int>("quietZone");
    QTest::addColumn<int>("dot");
    QTest::addColumn<int>("corner");
    QTest::addColumn<int>("pngSide");
    QTest::addColumn<int>("svgSide");
    QTest::newRow("dot 3") << 4 << 3 << 1 << 33 * 3 + 2 << 33 * 3 + 2;
    QTest::newRow("dot 100, fits") << 4 << 100 << 0 << 3300 << 3300;
    QTest::newRow("largest: dot 18 and corner 18") << 100 << 100 << 100 << 225 * 18 + 36 << 22700;
  }
  void copyOffersAPngAndTheSvg() {
    QFETCH(int, quietZone);
    QFETCH(int, dot);
    QFETCH(int, corner);
    QFETCH(int, pngSide);
    QFETCH(int, svgSide);
    Box("edtQuietZone")->setValue(quietZone);
    Box("edtScaleToSave")->setValue(dot);
    Box("edtCornerThickness")->setValue(corner);
    Window->pbPreviewCopy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    QVERIFY2(data->hasFormat("image/png") && data->hasFormat("image/svg+xml"), qPrintable(data->formats().join(' ')));
    const QImage png = QImage::fromData(data->data("image/png"), "PNG");
    QCOMPARE(png.size(), QSize(pngSide, pngSide));
    QCOMPARE(QGuiApplication::clipboard()->image().size(), png.size());
    QCOMPARE(DecodeImage(png), Utf8WithMark(u"Коронавирус\r\n"));
    QCOMPARE(SvgWidth(data->data("image/svg+xml")), svgSide);
  }

  void previewTakesTheFocusByTabAndCopiesWithCtrlC() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    auto* preview = Window->findChild<TPreviewBox*>("pbPreview");
    QVERIFY(!preview->accessibleName().isEmpty());
    Box("edtScaleToSave")->setFocus();
    QTest::keyClick(Box("edtScaleToSave"), Qt::Key_Tab);
    QTRY_VERIFY(preview->hasFocus());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(preview, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
    QVERIFY(Errors.isEmpty());
  }
};

QTEST_MAIN(TMainFormTest)
#include "tst_mainform.moc"
