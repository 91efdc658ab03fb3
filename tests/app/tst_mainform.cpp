// The main window, driven as a user drives it (offscreen platform).

#include "ErrorBox.h"
#include "MainForm.h"
#include "Messages.h"
#include "PreviewBox.h"
#include "Printing.h"
#include "ReadabilityMark.h"
#include "SaveDialog.h"
#include "SymbolStatus.h"
#include "WindowTestSupport.h"

#include "qrcode/Exceptions.h"
#include "qrcode/Utf8.h"
#include "render/writers/PictureFile.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace korvane {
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
  QString Folder() const override { return ShownFolder; }
  void SetFolder(const QString& Folder) override { ShownFolder = Folder; }
  void SetFilterIndex(int Index) override { Filter = Index; }
  void Reset() override {
    ShownFolder.clear();
    Filter = 1;
    FName.clear();
  }

  std::optional<QString> NextName;
  int Filter = 1;
  bool OverwriteAnswer = true;
  int Runs = 0;
  QStringList Asked;
  QString ShownFolder;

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
}  // namespace korvane

Q_DECLARE_METATYPE(korvane::TSaveFault)

namespace korvane {

class TMainFormTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir ConfigHome;
  std::unique_ptr<TfrmMain> Window;
  TFakeSaveDialog* Dialog = nullptr;
  QStringList Errors;
  int Encodes = 0;

  QPlainTextEdit* Memo() { return Window->findChild<QPlainTextEdit*>("mmoText"); }
  QSpinBox* Box(const char* name) { return Window->findChild<QSpinBox*>(name); }
  void ClickSave() { QTest::mouseClick(Window->findChild<QPushButton*>("btnSaveToFile"), Qt::LeftButton); }

  // Opens the preview's context menu as a right click does and hands it to
  // Use while it is open; false when no menu opened.
  bool WithContextMenu(const std::function<void(QMenu&)>& Use) {
    bool opened = false;
    QTimer whileOpen;
    whileOpen.setSingleShot(true);
    connect(&whileOpen, &QTimer::timeout, this, [&opened, &Use] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      opened = true;
      Use(*menu);
      if (menu->isVisible()) menu->close();
    });
    whileOpen.start(0);
    auto* preview = Window->findChild<TPreviewBox*>("pbPreview");
    const QPoint at(10, 10);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, preview->mapToGlobal(at));
    QApplication::sendEvent(preview, &click);
    return opened;
  }

  // Chooses the context menu's entry Text by keyboard, as a user does;
  // false when the menu has no such entry.
  bool ChooseFromContextMenu(const QString& Text) {
    bool chosen = false;
    const bool opened = WithContextMenu([&chosen, &Text](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        if (action->text() != Text) continue;
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
        chosen = true;
        return;
      }
    });
    return opened && chosen;
  }

  // Alt and a letter (a Cyrillic one too), as the keyboard sends it to the
  // memo.
  void PressAlt(int letter) {
    QTest::sendKeyEvent(QTest::Click, Memo(), Qt::Key(letter), QString(QChar(letter).toLower()), Qt::AltModifier);
  }

  // Runs Action, answering every message box it opens with the button
  // whose text starts with Answer (the box's Cancel or Escape button, or its
  // only one, when Answer is empty or not there); returns the boxes' texts.
  QStringList AnsweringBoxes(const std::function<void()>& Action, const QString& Answer = QString()) {
    QStringList texts;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&texts, &Answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      texts << box->text();
      QAbstractButton* chosen =
          box->button(QMessageBox::Cancel) != nullptr ? box->button(QMessageBox::Cancel) : box->escapeButton();
      for (QAbstractButton* button : box->buttons()) {
        if (!Answer.isEmpty() && button->text().startsWith(Answer)) chosen = button;
      }
      if (chosen == nullptr && box->buttons().size() == 1) chosen = box->buttons().first();
      if (chosen != nullptr) chosen->click();
    });
    poll.start(10);
    Action();
    return texts;
  }

private slots:
  void initTestCase() {
    // The window's texts, as the program loads them on a system in a
    // language the program has no translation into: Russian.
    QVERIFY(InstallTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
    // Kept settings go to a config folder of the test's own.
    QVERIFY(ConfigHome.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    QVERIFY(TfrmMain::SettingsFileName().startsWith(ConfigHome.path()));
  }

  void init() {
    // Every test starts with nothing stored.
    QFile::remove(TfrmMain::SettingsFileName());
    OpenWindow();
  }

private:
  // A new window with the settings as stored.
  void OpenWindow() {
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

private slots:
  void cleanup() {
    Window.reset();
    SetErrorSink(nullptr);
  }

  void startShowsTheInitialSymbol() {
    QCOMPARE(Window->windowTitle(), QStringLiteral("  Korvane"));
    QCOMPARE(Window->size(), QSize(713, 414));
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

  // The window speaks Russian: the texts of its form and those of its own
  // code come through one translation context, the class's.
  void windowShowsRussianTexts_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");
    QTest::newRow("form: label") << "lblErrorCorrectionLevel" << QByteArray("text") << "&Коррекция ошибок";
    QTest::newRow("form: chooser's entry") << "cbxEncoding" << QByteArray("currentText") << "Автоматически";
    QTest::newRow("form: button") << "btnForeground" << QByteArray("text") << "&Точки";
    QTest::newRow("form: tool tip") << "btnBackground" << QByteArray("toolTip")
                                    << "Цвет фона (в PNG и SVG может быть прозрачным)";
    QTest::newRow("code: preview's name") << "pbPreview" << QByteArray("accessibleName") << "Изображение QR-кода";
  }
  void windowShowsRussianTexts() {
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QString, text);
    const QObject* found = Window->findChild<QObject*>(object);
    QVERIFY(found != nullptr);
    QCOMPARE(found->property(property.constData()).toString(), text);
  }

  // A right click on the preview opens its menu, in Russian.
  void previewHasAContextMenu() {
    QStringList entries;
    QVERIFY(WithContextMenu([&entries](QMenu& menu) {
      for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) entries << action->text();
      }
    }));
    QCOMPARE(entries,
             (QStringList{"Копировать", "Сохранить...", "Открыть картинку…", "Печать...", "Предварительный просмотр...",
                          "Восстановить настройки по умолчанию", "О программе Korvane"}));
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

  // Qt splits a filter's patterns at spaces: each entry must come out as
  // the patterns it names.
  void saveDialogFiltersAsQtParsesThem() {
    TQtSaveDialog dialog(Window.get());
    auto* files = Window->findChild<QFileDialog*>();
    QVERIFY(files != nullptr);
    const QList<std::pair<QString, QStringList>> expected = {
        {"Bitmap (*.bmp)", {"*.bmp"}}, {"Metafile (*.emf)", {"*.emf"}}, {"JPEG (*.jpeg *.jpg)", {"*.jpeg", "*.jpg"}},
        {"PNG (*.png)", {"*.png"}},    {"SVG (*.svg)", {"*.svg"}},      {"PDF (*.pdf)", {"*.pdf"}},
        {"EPS (*.eps)", {"*.eps"}},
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
      if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
      else
        qputenv("XDG_CONFIG_HOME", oldConfig);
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
  // of at least 4 and small enough for at most 4096 pixels a side, and the
  // SVG at the dot size itself.
  void copyOffersAPngAndTheSvg_data() {
    QTest::addColumn<int>("quietZone");
    QTest::addColumn<int>("dot");
    QTest::addColumn<int>("corner");
    QTest::addColumn<int>("pngSide");
    QTest::addColumn<int>("svgSide");
    // At least 4 pixels a module, the corner line in proportion.
    QTest::newRow("dot 1, raised to 4") << 4 << 1 << 1 << 33 * 4 + 8 << 33 + 2;
    QTest::newRow("dot 3, raised to 4") << 4 << 3 << 1 << 33 * 4 + 2 << 33 * 3 + 2;
    QTest::newRow("dot 5") << 4 << 5 << 2 << 33 * 5 + 4 << 33 * 5 + 4;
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
    QGuiApplication::clipboard()->clear();
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Копировать")));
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
  // The level and the encoding, every pair: one change encodes once, zbar
  // reads back the bytes the encoding makes of the text, and the symbol's
  // format information (ISO/IEC 18004, 7.9: its two top bits, masked with
  // 10, in row 8 at columns 0 and 1) names the chosen level.
  void choosersReencodeAtOnce_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("payload");
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray privet = QStringLiteral("Привет").toUtf8();
    for (int level = 0; level < 4; ++level) {
      const char* name = &"LMQH"[level];
      const auto row = [&](const char* encodingName, int encoding, const QString& text, const QByteArray& payload) {
        QTest::addRow("%.1s, %s", name, encodingName) << level << encoding << text << payload;
      };
      row("automatic", 0, QStringLiteral("Привет"), mark + privet);
      row("digits", 1, QStringLiteral("0123456789"), "0123456789");
      row("letters and digits", 2, QStringLiteral("HELLO WORLD 42"), "HELLO WORLD 42");
      row("ISO-8859-1", 3, QStringLiteral("Grüße"),
          "Gr\xFC\xDF"
          "e");
      row("UTF-8 with mark", 4, QStringLiteral("Grüße"), mark + QStringLiteral("Grüße").toUtf8());
      row("UTF-8", 5, QStringLiteral("Привет"), privet);
      row("URL form", 6, QStringLiteral("x://ж д"), "x://%D0%B6+%D0%B4");
      row("Windows-1251", 7, QStringLiteral("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
      row("smallest", 8, QStringLiteral("Order 0123456789012345678901234567890123456789"),
          "Order 0123456789012345678901234567890123456789");
      row("UTF-8 with ECI", 9, QStringLiteral("Привет"), privet);
      row("Windows-1251 with ECI", 10, QStringLiteral("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
    }
  }
  void choosersReencodeAtOnce() {
    QFETCH(int, level);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, payload);
    Memo()->setPlainText(text);
    auto* levels = Window->findChild<QComboBox*>("cbxErrorCorrectionLevel");
    auto* encodings = Window->findChild<QComboBox*>("cbxEncoding");
    QCOMPARE(levels->count(), 4);
    QCOMPARE(encodings->count(), 11);
    Encodes = 0;
    levels->setCurrentIndex(level);
    QCOMPARE(Encodes, level == 0 ? 0 : 1);
    encodings->setCurrentIndex(encoding);
    QCOMPARE(Encodes, (level == 0 ? 0 : 1) + (encoding == 0 ? 0 : 1));
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    QCOMPARE(DecodePreview(*Window), payload.toStdString());
    const korvane::TQuillexQRCode& symbol = Window->Symbol();
    const int q = symbol.QuietZone();
    const int bits = (symbol.IsBlack(q + 8, q) ? 2 : 0) + (symbol.IsBlack(q + 8, q + 1) ? 1 : 0);
    constexpr int kLevelBits[] = {0b01, 0b00, 0b11, 0b10};  // L, M, Q, H
    QCOMPARE(bits ^ 0b10, kLevelBits[level]);
  }

  // The status line against the capacities of ISO/IEC 18004, Table 7.
  void statusLineTellsWhatTheSymbolHolds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("expected");  // %1 is the mask
    QTest::newRow("start") << "Коронавирус\n" << 0 << 0 << "версия 2 · 25×25 · маска %1 · байт 27 из 32";
    QTest::newRow("digits, M") << "12345" << 1 << 0 << "версия 1 · 21×21 · маска %1 · цифр 5 из 34";
    QTest::newRow("letters and digits, H") << "HELLO" << 3 << 0 << "версия 1 · 21×21 · маска %1 · букв и цифр 5 из 10";
    QTest::newRow("bytes, Q") << "hello" << 2 << 0 << "версия 1 · 21×21 · маска %1 · байт 5 из 11";
    QTest::newRow("digits as UTF-8, L") << "12345" << 0 << 5 << "версия 1 · 21×21 · маска %1 · байт 5 из 17";
    QTest::newRow("version 40 full, L") << QString(1475, u'ж') << 0 << 0
                                        << "версия 40 · 177×177 · маска %1 · байт 2953 из 2953";
    QTest::newRow("too long, L") << QString(1476, u'ж') << 0 << 0 << "не помещается: байт 2955, версия 40 вмещает 2953";
    // Past the most data bits of any symbol (2956 codewords) the encoder
    // stops counting.
    QTest::newRow("far too long, L") << QString(1480, u'ж') << 0 << 0
                                     << "не помещается: байт больше 2956, версия 40 вмещает 2953";
    QTest::newRow("too long, H") << QString(1000, u'ж') << 3 << 0 << "не помещается: байт 2003, версия 40 вмещает 1273";
    // Several segments, or an ECI designator: bits, and the segments named.
    QTest::newRow("smallest, mixed, M") << "Order " + QString(40, u'7') << 1 << 8
                                        << "версия 2 · 25×25 · маска %1 · бит 208 из 224 · сегменты: байт 6, цифры 40";
    QTest::newRow("UTF-8 with ECI") << "Жук" << 0 << 9
                                    << "версия 1 · 21×21 · маска %1 · бит 72 из 152 · сегменты: ECI 26, байт 6";
    QTest::newRow("smallest, too long") << QString(1200, u'ў') + "1" << 1 << 8
                                        << "не помещается: бит 19240, версия 40 вмещает 18672 · сегменты: ECI 26, "
                                           "байт 2401";
    // The encoding leaves characters out: said after the line, in the
    // colour of a warning.
    QTest::newRow("letters as digits")
        << "tel: 12 34" << 0 << 1
        << "версия 1 · 21×21 · маска %1 · цифр 4 из 41 · <span style=\"color:#b00020\">6 "
           "символов пропущены или заменены</span>";
    QTest::newRow("Chinese in Windows-1251")
        << "中文 ok" << 0 << 10
        << "версия 1 · 21×21 · маска %1 · бит 48 из 152 · сегменты: ECI 22, байт 3 · <span "
           "style=\"color:#b00020\">2 символа пропущены или заменены</span>";
  }
  void statusLineTellsWhatTheSymbolHolds() {
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(int, encoding);
    QFETCH(QString, expected);
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(level);
    Window->findChild<QComboBox*>("cbxEncoding")->setCurrentIndex(encoding);
    Memo()->setPlainText(text);
    const auto* status = Window->findChild<QLabel*>("lblStatus");
    if (expected.contains("%1")) expected = expected.arg(Window->Symbol().SymbolInfo().Mask);
    QCOMPARE(status->text(), expected);
    QCOMPARE(Errors.isEmpty(), !expected.startsWith("не"));
    QVERIFY(status->isVisible());
  }

  // Every state's whole status line shows in its label (two lines at most,
  // with room left for one more short mark), and in its tool tip and
  // accessible name.
  void statusLineIsWhollyReadable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("starts");
    QTest::newRow("start") << "Коронавирус\n" << 0 << 0 << "версия 2 ";
    QTest::newRow("letters and digits") << "HELLO WORLD 123" << 0 << 0 << "версия 1 ";
    QTest::newRow("digits") << QString(1500, u'9') << 0 << 1 << "версия 17 ";
    QTest::newRow("version 27") << QString(1400, u'a') << 0 << 0 << "версия 27 ";
    QTest::newRow("version 40") << QString(1475, u'ж') << 0 << 0 << "версия 40 ";
    QTest::newRow("does not fit, L") << QString(1476, u'ж') << 0 << 0 << "не помещается";
    QTest::newRow("does not fit, H") << QString(1400, u'ж') << 3 << 0 << "не помещается";
    QTest::newRow("far over") << QString(1500, u'ж') << 3 << 0 << "не помещается";
  }
  void statusLineIsWhollyReadable() {
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(int, encoding);
    QFETCH(QString, starts);
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(level);
    Window->findChild<QComboBox*>("cbxEncoding")->setCurrentIndex(encoding);
    Memo()->setPlainText(text);
    auto* status = Window->findChild<QLabel*>("lblStatus");
    const QString shown = status->text();
    QVERIFY2(shown.startsWith(starts), qPrintable(shown));
    QCOMPARE(status->toolTip(), shown);
    QCOMPARE(status->accessibleName(), shown);
    const auto fits = [status](const QString& line) {
      const QFontMetrics metrics(status->font());
      const QRect needed = metrics.boundingRect(QRect(0, 0, status->width(), 1000), Qt::TextWordWrap, line);
      return needed.width() <= status->width() && needed.height() <= status->height() &&
             status->heightForWidth(status->width()) <= status->height();
    };
    QVERIFY2(fits(shown), qPrintable(QStringLiteral("%1: %2 px high at %3 px wide, label %4")
                                         .arg(shown)
                                         .arg(status->heightForWidth(status->width()))
                                         .arg(status->width())
                                         .arg(status->height())));
    // The label lies within the window, clear of every other control.
    QVERIFY(Window->rect().contains(status->geometry()));
    for (const QWidget* other : Window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other != status && other->isVisible())
        QVERIFY2(!other->geometry().intersects(status->geometry()), qPrintable(other->objectName()));
    }
    // One more short mark still fits.
    QVERIFY(fits(shown + QStringLiteral(" · не читается")));
  }

  // While the text and settings fit no symbol, the saves, the copy, the
  // drag and printing refuse with the error box's message; the preview
  // keeps the last symbol, greyed. Once the text fits again they work.
  void staleSymbolIsNotSavedCopiedDraggedOrPrinted() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    Memo()->setPlainText(QString(1400, u'ж'));
    QVERIFY(Errors.isEmpty());
    const QRgb darkBefore = PreviewPixel(*Window, 299, 299);  // the corner line
    QCOMPARE(darkBefore, qRgb(0, 0, 0));
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(3);
    const QString message = QStringLiteral("Trying to store too many bytes.");
    QCOMPARE(Errors, QStringList{message});
    QVERIFY(Window->findChild<QLabel*>("lblStatus")->text().startsWith("не помещается"));
    QVERIFY(qGray(PreviewPixel(*Window, 299, 299)) > 100);  // greyed

    QTemporaryDir dir;
    Dialog->NextName = dir.filePath("qr.png");
    ClickSave();
    QTest::keyClick(Memo(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(Dialog->Runs, 0);
    QCOMPARE(Errors.size(), 3);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(ChooseFromContextMenu(QStringLiteral("Копировать")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    Window->activateWindow();  // after the menu
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QCOMPARE(Errors.size(), 4);
    QTest::keyClick(Memo(), Qt::Key_P, Qt::ControlModifier);  // no print dialog opens
    QCOMPARE(Errors.size(), 5);
    QTest::keyClick(Memo(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Errors, QStringList(6, message));
    QVERIFY_THROWS_EXCEPTION(korvane::EQRMatrixTooLarge, Window->DragData());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("qr.pdf"));
    QVERIFY_THROWS_EXCEPTION(korvane::EQRMatrixTooLarge, Window->Print(printer));
    QVERIFY(QDir(dir.path()).isEmpty());

    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(0);
    QCOMPARE(PreviewPixel(*Window, 299, 299), darkBefore);
    ClickSave();
    QCOMPARE(Errors.size(), 6);
    QCOMPARE(DecodeImage(QImage(dir.filePath("qr.png"))), Utf8WithMark(std::u16string(1400, u'ж')));
    QVERIFY(Window->Print(printer));
    QVERIFY(QFile::exists(dir.filePath("qr.pdf")));
  }

  // The preview's picture dragged onto the memo is not taken; other drops
  // still are.
  void previewDroppedOnTheMemoIsIgnored() {
    QWidget* target = Memo()->viewport();
    const auto drop = [target](const QMimeData* data) {
      const QPoint at(20, 20);
      QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &dropped);
      return enter.isAccepted() || dropped.isAccepted();
    };
    const std::unique_ptr<QMimeData> own = Window->DragData();
    QVERIFY(own->hasUrls() && own->hasImage());
    QVERIFY(!drop(own.get()));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Коронавирус\n"));
    QCOMPARE(Encodes, 0);
    QMimeData text;
    text.setText(QStringLiteral("x"));
    QVERIFY(drop(&text));
    QVERIFY(Memo()->toPlainText().contains('x'));
  }

  // Every control is named by its label, which has it as buddy and an Alt
  // shortcut to it; the memo, the preview and the colour buttons have names
  // of their own. Qt's accessibility layer (what AT-SPI gets) says the same.
  void everyControlHasItsNameAndShortcut_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("altKey");  // 0: none
    QTest::newRow("memo") << "mmoText"
                          << ""
                          << "Текст символа" << 0;
    QTest::newRow("preview") << "pbPreview"
                             << ""
                             << "Изображение QR-кода" << 0;
    QTest::newRow("dot size") << "edtScaleToSave"
                              << "lblScaleToSave"
                              << "Размер точки" << int(u'Р');
    QTest::newRow("quiet zone") << "edtQuietZone"
                                << "lblQuietZone"
                                << "Тихая зона" << int(u'З');
    QTest::newRow("corner") << "edtCornerThickness"
                            << "lblCorner"
                            << "Толщина линии" << int(u'Л');
    QTest::newRow("level") << "cbxErrorCorrectionLevel"
                           << "lblErrorCorrectionLevel"
                           << "Коррекция ошибок" << int(u'К');
    QTest::newRow("encoding") << "cbxEncoding"
                              << "lblEncoding"
                              << "Кодировка" << int(u'Д');
    QTest::newRow("save") << "btnSaveToFile"
                          << ""
                          << "Сохранить..." << int(u'С');
    QTest::newRow("dots") << "btnForeground"
                          << ""
                          << "Цвет тёмных модулей" << int(u'Т');
    QTest::newRow("background") << "btnBackground"
                                << ""
                                << "Цвет фона" << int(u'Ф');
  }
  void everyControlHasItsNameAndShortcut() {
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(int, altKey);
    auto* widget = Window->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (!label.isEmpty()) {
      auto* caption = Window->findChild<QLabel*>(label);
      QCOMPARE(caption->buddy(), widget);
      QCOMPARE(caption->text().remove('&'), name);
    }
    if (altKey == 0) return;
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    Memo()->setFocus();
    if (qobject_cast<QPushButton*>(widget) != nullptr) {
      // A button is pressed: the save dialog runs (and is cancelled), a
      // colour dialog opens.
      bool opened = false;
      QTimer poll;
      connect(&poll, &QTimer::timeout, this, [&opened] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
          opened = true;
          dialog->reject();
        }
      });
      poll.start(10);
      PressAlt(altKey);
      if (control == "btnSaveToFile") {
        QTRY_COMPARE(Dialog->Runs, 1);
      } else {
        QTRY_VERIFY(opened);
      }
      return;
    }
    PressAlt(altKey);
    QTRY_VERIFY(widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()));
  }

  // Shift+F10 opens the focused control's context menu as the Menu key
  // does; every entry of the preview's menu has keys of its own.
  void shiftF10OpensTheContextMenu() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    auto* preview = Window->findChild<TPreviewBox*>("pbPreview");
    preview->setFocus();
    QStringList entries;
    QTimer::singleShot(0, this, [&entries] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        entries << action->text();
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
      }
      menu->close();
    });
    QTest::keyClick(preview, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(entries,
             (QStringList{"Копировать", "Сохранить...", "Открыть картинку…", "Печать...", "Предварительный просмотр...",
                          "Восстановить настройки по умолчанию", "О программе Korvane"}));
    // The memo's own menu, on the memo.
    Memo()->setFocus();
    bool memoMenu = false;
    QTimer::singleShot(0, this, [&memoMenu] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      memoMenu = !menu->actions().isEmpty() && menu->actions().first()->text() != QStringLiteral("Копировать");
      menu->close();
    });
    QTest::keyClick(Memo(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(memoMenu);
    if (auto* menu = QApplication::activePopupWidget()) menu->close();
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    // Restoring the defaults by its keys (asking first).
    Box("edtScaleToSave")->setValue(5);
    const QStringList asked =
        AnsweringBoxes([this] { QTest::keyClick(Memo(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier); },
                       QStringLiteral("Восстановить"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(Box("edtScaleToSave")->value(), 1);
  }

  // A print size larger than the paper is warned about and the largest
  // size that keeps the quiet zone whole is offered; declined, nothing is
  // printed.
  void printSizeLargerThanThePaper_data() {
    QTest::addColumn<double>("asked");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<double>("printed");  // 0: nothing
    QTest::newRow("40 mm fits") << 40.0 << "" << false << 40.0;
    QTest::newRow("210 mm fits") << 210.0 << "" << false << 210.0;
    QTest::newRow("250 mm, the offer taken") << 250.0 << "Напечатать" << true << 210.0;
    QTest::newRow("250 mm, cancelled") << 250.0 << "" << true << 0.0;
  }
  void printSizeLargerThanThePaper() {
    QFETCH(double, asked);
    QFETCH(QString, answer);
    QFETCH(bool, warned);
    QFETCH(double, printed);
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed");
    Window->SetPrintSize(asked);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("qr.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    bool done = false;
    const QStringList boxes = AnsweringBoxes([&] { done = Window->Print(printer); }, answer);
    QCOMPARE(boxes.size(), warned ? 1 : 0);
    if (warned) QVERIFY2(boxes[0].contains("250") && boxes[0].contains("210"), qPrintable(boxes[0]));
    QCOMPARE(done, printed > 0);
    QCOMPARE(QFile::exists(dir.filePath("qr.pdf")), printed > 0);
    QCOMPARE(Window->PrintSize(), asked);  // the kept size stays
    if (printed == 0) return;
    // The dark part at 100 dpi: 25 of the 33 modules of the printed side,
    // with the whole quiet zone (4 modules) between it and the paper's edge.
    QProcess raster;
    raster.start(pdftoppm, {"-r", "100", "-png", "-singlefile", dir.filePath("qr.pdf"), dir.filePath("page")});
    QVERIFY(raster.waitForFinished(60000));
    const QImage page = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_Grayscale8);
    QRect dark;
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        if (page.constScanLine(y)[x] < 128) dark |= QRect(x, y, 1, 1);
      }
    }
    const double pixelsPerMm = 100 / 25.4;
    const double module = printed / 33 * pixelsPerMm;
    QVERIFY2(std::abs(dark.width() - 25 * module) <= module + 2, qPrintable(QString::number(dark.width())));
    QVERIFY2(dark.left() >= 4 * module - 2 && page.width() - 1 - dark.right() >= 4 * module - 2,
             qPrintable(QStringLiteral("%1 %2").arg(dark.left()).arg(dark.right())));
  }

  // A transparent background shows as a checkerboard in the preview and on
  // the background's button; zbar still reads the preview.
  void transparencyShowsAsACheckerboard_data() {
    QTest::addColumn<int>("alpha");
    QTest::newRow("transparent") << 0;
    QTest::newRow("half") << 128;
    QTest::newRow("opaque") << 255;
  }
  void transparencyShowsAsACheckerboard() {
    QFETCH(int, alpha);
    const QColor background(255, 240, 160, alpha);
    Window->SetColours(QColor(0, 0, 128), background);
    const auto over = [&background](int under) {
      const auto mix = [&background, under](int channel) {
        return qRound(channel * background.alphaF() + under * (1 - background.alphaF()));
      };
      return qRgb(mix(background.red()), mix(background.green()), mix(background.blue()));
    };
    const auto near = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
             std::abs(qBlue(a) - qBlue(b)) <= 1;
    };
    // The quiet zone: a light square at the corner, a dark one beside it.
    QVERIFY(near(PreviewPixel(*Window, 2, 2), over(0xFF)));
    QVERIFY(near(PreviewPixel(*Window, 10, 2), over(0xCC)));
    QVERIFY(near(PreviewPixel(*Window, 2, 10), over(0xCC)));
    QCOMPARE(PreviewPixel(*Window, 299, 299), qRgb(0, 0, 128));  // the corner line
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    const QImage swatch = Window->findChild<QPushButton*>("btnBackground")->icon().pixmap(12, 12).toImage();
    QVERIFY(near(swatch.pixel(1, 1), over(0xFF)));
    QVERIFY(near(swatch.pixel(4, 1), over(0xCC)));
  }

  // Settings that cannot be written are told about once, not at every
  // change.
  void unwritableSettingsAreToldOnce() {
    Window.reset();
    // The settings file cannot be written where a folder of its name is.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("korvane/korvane.ini"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    QStringList told;
    told = AnsweringBoxes([this] {
      OpenWindow();
      Box("edtScaleToSave")->setValue(6);
      Box("edtQuietZone")->setValue(3);
      Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(1);
    });
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains("korvane.ini"), qPrintable(told[0]));
    QCOMPARE(Window->Symbol().QuietZone(), 3);  // the window goes on
  }

  // Micro QR, an exact version and an exact mask, chosen through the
  // window's own controls: the symbol, the status line and the saved picture
  // follow, the choices are kept for the next window, and a version too
  // small for the text is refused like a text too long.
  void microVersionAndMaskChoices() {
    auto* micro = Window->findChild<QCheckBox*>("chkMicro");
    auto* version = Window->findChild<QComboBox*>("cbxSymbolVersion");
    auto* mask = Window->findChild<QComboBox*>("cbxMask");
    QCOMPARE(micro->text(), QStringLiteral("&Микро QR"));
    QCOMPARE(version->count(), 41);
    QCOMPARE(version->itemText(0), QStringLiteral("авто"));
    QCOMPARE(version->itemText(40), QStringLiteral("40"));
    QCOMPARE(mask->count(), 9);
    QCOMPARE(Window->findChild<QLabel*>("lblSymbolVersion")->text(), QStringLiteral("&Версия:"));
    QCOMPARE(Window->findChild<QLabel*>("lblMask")->text(), QStringLiteral("М&аска:"));

    Memo()->setPlainText(QStringLiteral("12345"));
    QTest::mouseClick(micro, Qt::LeftButton);
    QVERIFY(micro->isChecked());
    QVERIFY(Window->Symbol().SymbolInfo().Micro);
    QCOMPARE(Window->Symbol().SymbolInfo().Version, 1);
    QCOMPARE(version->count(), 5);
    QCOMPARE(version->itemText(4), QStringLiteral("M4"));
    QCOMPARE(mask->count(), 5);
    version->setCurrentIndex(3);
    mask->setCurrentIndex(3);
    QCOMPARE(Window->Symbol().SymbolInfo().Version, 3);
    QCOMPARE(Window->Symbol().SymbolInfo().Mask, 2);
    const QString status = Window->findChild<QLabel*>("lblStatus")->text();
    QVERIFY2(status.startsWith(QStringLiteral("версия M3 · 15×15 · маска 2")), qPrintable(status));

    QTemporaryDir dir;
    Dialog->NextName = dir.filePath("micro.png");
    ClickSave();
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    // 15 modules and the quiet zone of 4 at 1 pixel, the corner line of 1.
    QCOMPARE(QImage(dir.filePath("micro.png")).size(), QSize(15 + 8 + 2, 15 + 8 + 2));

    Window.reset();
    OpenWindow();
    micro = Window->findChild<QCheckBox*>("chkMicro");
    version = Window->findChild<QComboBox*>("cbxSymbolVersion");
    mask = Window->findChild<QComboBox*>("cbxMask");
    QVERIFY(micro->isChecked());
    // The text the window starts with fits no Micro QR symbol.
    QCOMPARE(Errors, QStringList{QStringLiteral("Trying to store too many bytes.")});
    Errors.clear();
    QCOMPARE(version->currentText(), QStringLiteral("M3"));
    QCOMPARE(mask->currentText(), QStringLiteral("2"));

    // Back to QR Code: the choices keep their place where QR Code has it.
    QTest::mouseClick(micro, Qt::LeftButton);
    QVERIFY(!Window->Symbol().SymbolInfo().Micro);
    QCOMPARE(version->count(), 41);
    QCOMPARE(Window->Symbol().SymbolInfo().Version, 3);
    QCOMPARE(Window->Symbol().SymbolInfo().Mask, 2);
    version->setCurrentIndex(10);
    mask->setCurrentIndex(8);
    QCOMPARE(Window->Symbol().SymbolInfo().Version, 10);
    QCOMPARE(Window->Symbol().SymbolInfo().Mask, 7);
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));  // the text is not kept
    // ... and go back to «авто» where Micro QR lacks it.
    QTest::mouseClick(micro, Qt::LeftButton);
    QCOMPARE(version->currentText(), QStringLiteral("авто"));
    QCOMPARE(mask->currentText(), QStringLiteral("авто"));
    QCOMPARE(Errors.size(), 1);
    QTest::mouseClick(micro, Qt::LeftButton);
    Errors.clear();

    // A version too small for the text.
    Memo()->setPlainText(QString(30, u'x'));
    QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    version->setCurrentIndex(1);
    QCOMPARE(Errors, QStringList{QStringLiteral("Trying to store too many bytes.")});
    const QString refused = Window->findChild<QLabel*>("lblStatus")->text();
    QVERIFY2(refused.startsWith(QStringLiteral("не помещается: байт 30, версия 1 вмещает")), qPrintable(refused));
  }

  // Nothing is stored while nothing is changed; what is changed is there
  // in the next window, and restoring the defaults forgets it all.
  void settingsAreKeptBetweenRuns() {
    const QString file = TfrmMain::SettingsFileName();
    Window.reset();
    QVERIFY(!QFile::exists(file));

    OpenWindow();
    QTemporaryDir dir;
    Box("edtScaleToSave")->setValue(7);
    Box("edtQuietZone")->setValue(2);
    Box("edtCornerThickness")->setValue(3);
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(2);
    Window->findChild<QComboBox*>("cbxEncoding")->setCurrentIndex(5);
    Window->SetPrintSize(55);
    Window->SetColours(QColor(0x12, 0x34, 0x56), QColor(0xFF, 0xEE, 0xDD, 0x80));
    Dialog->NextName = dir.filePath("qr.png");
    Dialog->Filter = 4;
    ClickSave();
    Memo()->setPlainText(QStringLiteral("не хранится"));
    Window.reset();
    {
      const QSettings kept(file, QSettings::IniFormat);
      QVERIFY(!kept.allKeys().isEmpty());
      for (const QString& key : kept.allKeys())
        QVERIFY2(!kept.value(key).toString().contains("хранится"), qPrintable(key));
    }

    OpenWindow();
    QCOMPARE(Box("edtScaleToSave")->value(), 7);
    QCOMPARE(Box("edtQuietZone")->value(), 2);
    QCOMPARE(Box("edtCornerThickness")->value(), 3);
    QCOMPARE(Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->currentIndex(), 2);
    QCOMPARE(Window->findChild<QComboBox*>("cbxEncoding")->currentIndex(), 5);
    QCOMPARE(Window->PrintSize(), 55.0);
    QCOMPARE(Window->Foreground(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(Window->Background(), QColor(0xFF, 0xEE, 0xDD, 0x80));
    QCOMPARE(Dialog->ShownFolder, dir.path());
    QCOMPARE(Dialog->Filter, 4);
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("Коронавирус\n"));
    QCOMPARE(Window->Symbol().ErrorCorrectionLevel(), 2);
    QCOMPARE(Window->Symbol().QuietZone(), 2);
    QCOMPARE(DecodePreview(*Window), korvane::ToUtf8(u"Коронавирус\r\n"));

    // Restoring asks first; declined, nothing changes.
    QStringList asked = AnsweringBoxes(
        [this] { QVERIFY(ChooseFromContextMenu(QStringLiteral("Восстановить настройки по умолчанию"))); });
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains("по умолчанию"), qPrintable(asked[0]));
    QCOMPARE(Box("edtScaleToSave")->value(), 7);
    QCOMPARE(Window->Background(), QColor(0xFF, 0xEE, 0xDD, 0x80));
    asked = AnsweringBoxes(
        [this] { QVERIFY(ChooseFromContextMenu(QStringLiteral("Восстановить настройки по умолчанию"))); },
        QStringLiteral("Восстановить"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(Box("edtScaleToSave")->value(), 1);
    QCOMPARE(Box("edtQuietZone")->value(), 4);
    QCOMPARE(Box("edtCornerThickness")->value(), 1);
    QCOMPARE(Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->currentIndex(), 0);
    QCOMPARE(Window->findChild<QComboBox*>("cbxEncoding")->currentIndex(), 0);
    QCOMPARE(Window->PrintSize(), TfrmMain::kDefaultPrintSize);
    QCOMPARE(Window->Foreground(), QColor(Qt::black));
    QCOMPARE(Window->Background(), QColor(Qt::white));
    QCOMPARE(Dialog->Filter, 1);
    QCOMPARE(Window->Symbol().Rows(), 33);
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    QVERIFY(Errors.isEmpty());
    Window.reset();
    QVERIFY(QSettings(file, QSettings::IniFormat).allKeys().isEmpty());
  }

  // Values the window could not have written leave the defaults.
  void strayStoredValuesLeaveTheDefaults() {
    Window.reset();
    {
      QSettings stored(TfrmMain::SettingsFileName(), QSettings::IniFormat);
      stored.setValue("Symbol/DotSize", "много");
      stored.setValue("Symbol/QuietZone", 101);
      stored.setValue("Symbol/CornerThickness", -1);
      stored.setValue("Symbol/ErrorCorrectionLevel", 4);
      stored.setValue("Symbol/Encoding", 11);
      stored.setValue("Save/Filter", 8);
      stored.setValue("Save/Folder", "/no/such/folder");
      stored.setValue("Print/Size", 1e9);
      stored.setValue("Colours/Foreground", "red");
      stored.setValue("Colours/Background", "#12345");
    }
    OpenWindow();
    QCOMPARE(Box("edtScaleToSave")->value(), 1);
    QCOMPARE(Box("edtQuietZone")->value(), 4);
    QCOMPARE(Box("edtCornerThickness")->value(), 1);
    QCOMPARE(Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->currentIndex(), 0);
    QCOMPARE(Window->findChild<QComboBox*>("cbxEncoding")->currentIndex(), 0);
    QCOMPARE(Dialog->Filter, 1);
    QCOMPARE(Window->PrintSize(), TfrmMain::kDefaultPrintSize);
    QCOMPARE(Window->Foreground(), QColor(Qt::black));
    QCOMPARE(Window->Background(), QColor(Qt::white));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
  }

  // Printed to a PDF file and rasterised by pdftoppm at 300 dpi: the page
  // has its size, the symbol is centred and as large as asked (its dark part
  // is 25 of the 33 modules, whole printer dots each, so at most a module
  // smaller), and zbar reads it.
  void printingToPdf_data() {
    QTest::addColumn<QPageSize::PageSizeId>("page");
    QTest::addColumn<QSize>("pagePixels");
    QTest::addColumn<double>("millimetres");
    QTest::addColumn<int>("level");
    QTest::newRow("A4, 40 mm") << QPageSize::A4 << QSize(2480, 3508) << 40.0 << 0;
    QTest::newRow("Letter, 25 mm, H") << QPageSize::Letter << QSize(2550, 3300) << 25.0 << 3;
    QTest::newRow("A5, 100 mm") << QPageSize::A5 << QSize(1748, 2480) << 100.0 << 1;
  }
  void printingToPdf() {
    QFETCH(QPageSize::PageSizeId, page);
    QFETCH(QSize, pagePixels);
    QFETCH(double, millimetres);
    QFETCH(int, level);
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed");
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(level);
    const korvane::TQuillexQRCode& symbol = Window->Symbol();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("qr.pdf"));
    printer.setPageSize(QPageSize(page));
    QVERIFY(PrintSymbol(printer, symbol, millimetres));
    QProcess raster;
    raster.start(pdftoppm, {"-r", "300", "-png", "-singlefile", dir.filePath("qr.pdf"), dir.filePath("page")});
    QVERIFY(raster.waitForFinished(60000));
    QCOMPARE(raster.exitCode(), 0);
    const QImage image = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_Grayscale8);
    // pdftoppm rounds the page's side up or down.
    QVERIFY2(std::abs(image.width() - pagePixels.width()) <= 2 && std::abs(image.height() - pagePixels.height()) <= 2,
             qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
    QRect dark;
    for (int y = 0; y < image.height(); ++y) {
      const uchar* line = image.constScanLine(y);
      for (int x = 0; x < image.width(); ++x) {
        if (line[x] < 128) dark |= QRect(x, y, 1, 1);
      }
    }
    const double modules = symbol.Rows();
    const double inner = modules - 2 * symbol.QuietZone();
    const double darkMm = dark.width() * 25.4 / 300;
    const double moduleMm = millimetres / modules;
    QVERIFY2(darkMm <= millimetres * inner / modules + 0.2 && darkMm >= (millimetres / modules - moduleMm / 2) * inner,
             qPrintable(QString::number(darkMm)));
    QVERIFY(std::abs(dark.width() - dark.height()) <= 1);
    QVERIFY2((dark.center() - QRect(QPoint(), image.size()).center()).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(dark.center().x()).arg(dark.center().y())));
    QCOMPARE(DecodeImage(image), Utf8WithMark(u"Коронавирус\r\n"));
  }

  // Ctrl+P opens Qt's print dialog, with the symbol's size on a page of its
  // own; cancelling it prints nothing and keeps the size.
  void ctrlPOpensThePrintDialog() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    bool seen = false;
    QTimer::singleShot(0, this, [&seen] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      auto* size = dialog->findChild<QDoubleSpinBox*>("edtPrintSize");
      seen = size != nullptr && size->value() == TfrmMain::kDefaultPrintSize;
      if (size != nullptr) size->setValue(70);
      dialog->reject();
    });
    QTest::keyClick(Window.get(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(seen);
    QCOMPARE(Window->PrintSize(), TfrmMain::kDefaultPrintSize);
  }

  // Dragging the preview out offers the PNG as image data and as a file, at
  // least 4 pixels a module.
  void dragOffersThePngAndAFileOfIt() {
    QCOMPARE(qvariant_cast<QImage>(Window->DragData()->imageData()).size(), QSize(33 * 4 + 8, 33 * 4 + 8));
    Box("edtScaleToSave")->setValue(4);
    const std::unique_ptr<QMimeData> offer = Window->DragData();
    QVERIFY(offer->hasFormat("image/png"));
    const QByteArray png = offer->data("image/png");
    QCOMPARE(qvariant_cast<QImage>(offer->imageData()).size(), QSize(33 * 4 + 2, 33 * 4 + 2));
    QCOMPARE(offer->urls().size(), 1);
    const QString file = offer->urls().first().toLocalFile();
    QCOMPARE(QFileInfo(file).suffix(), QStringLiteral("png"));
    QCOMPARE(ReadFile(file), png);
    QCOMPARE(DecodeImage(QImage(file)), Utf8WithMark(u"Коронавирус\r\n"));
    Window.reset();
    QVERIFY(!QFile::exists(file));  // the window's folder goes with it
  }

  // F1 shows the About box (version, licence, libraries); Ctrl+Q closes.
  void f1ShowsAboutAndCtrlQQuits() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QString text;
    QTimer::singleShot(0, this, [&text] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      text = box->text();
      box->accept();
    });
    QTest::keyClick(Window.get(), Qt::Key_F1);
    QVERIFY2(text.contains("MIT") && text.contains("Qt") && text.contains(QRegularExpression("\\d+\\.\\d+\\.\\d+")),
             qPrintable(text));
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QTest::keyClick(Window.get(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!Window->isVisible());
  }
  // Colours many readers fail on are warned about, the others not.
  void colourWarnings_data() {
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("lightOnDark");
    QTest::addColumn<bool>("lowContrast");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << false << false;
    QTest::newRow("navy on transparent") << QColor(0, 0, 128) << QColor(255, 255, 255, 0) << false << false;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << true << false;
    QTest::newRow("grey on grey") << QColor(0x77, 0x77, 0x77) << QColor(0x99, 0x99, 0x99) << false << true;
    QTest::newRow("yellow on white") << QColor(Qt::yellow) << QColor(Qt::white) << false << true;
    QTest::newRow("black, faint, on white") << QColor(0, 0, 0, 40) << QColor(Qt::white) << false << true;
    QTest::newRow("light grey on dark grey") << QColor(0x88, 0x88, 0x88) << QColor(0x66, 0x66, 0x66) << true << true;
  }
  void colourWarnings() {
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(bool, lightOnDark);
    QFETCH(bool, lowContrast);
    const QString warning = TSymbolStatus::ColourWarning(foreground, background);
    QCOMPARE(warning.contains("светлый символ на тёмном фоне"), lightOnDark);
    QCOMPARE(warning.contains("мало контраста"), lowContrast);
    QCOMPARE(warning.isEmpty(), !lightOnDark && !lowContrast);
  }

  // The colour buttons: Qt's colour dialog, the preview in the colours
  // chosen, and a warning box for colours that readers fail on.
  void colourButtonsChangeThePreviewAndWarn() {
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    QString warning;
    const auto answer = [this, &warning](QColor colour) {
      QTimer::singleShot(0, this, [this, colour, &warning] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        dialog->setCurrentColor(colour);
        // A warning, if any, comes once the dialog is closed.
        QTimer::singleShot(0, this, [&warning] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
          }
        });
        dialog->accept();
      });
    };
    answer(QColor(0, 0, 160));
    QTest::mouseClick(Window->findChild<QPushButton*>("btnForeground"), Qt::LeftButton);
    QCOMPARE(Window->Foreground(), QColor(0, 0, 160));
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
    answer(QColor(255, 255, 200));
    QTest::mouseClick(Window->findChild<QPushButton*>("btnBackground"), Qt::LeftButton);
    QCOMPARE(Window->Background(), QColor(255, 255, 200));
    QCOMPARE(PreviewPixel(*Window, 0, 0), qRgb(255, 255, 200));
    QCOMPARE(PreviewPixel(*Window, 299, 299), qRgb(0, 0, 160));
    QCOMPARE(DecodePreview(*Window), Utf8WithMark(u"Коронавирус\r\n"));
    answer(QColor(0, 0, 60));
    QTest::mouseClick(Window->findChild<QPushButton*>("btnBackground"), Qt::LeftButton);
    QVERIFY2(warning.contains("мало контраста"), qPrintable(warning));
    QCOMPARE(Window->Background(), QColor(0, 0, 60));  // warned, not refused
  }
  // The readability mark: the picture as it would be saved, read by zbar
  // once the settings keep still; it follows the colour buttons.
  void readabilityMarkFollowsTheColours() {
    Window->ReadabilityMark().SetDelay(std::chrono::milliseconds(0));
    auto* mark = Window->findChild<QLabel*>("lblReadable");
    QVERIFY(mark != nullptr);
    QTRY_COMPARE(mark->text(), QStringLiteral("читается"));
    const auto choose = [this](const char* button, QColor colour) {
      QTimer::singleShot(0, this, [this, colour] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        dialog->setCurrentColor(colour);
        // The contrast warning, if any, comes once the dialog is closed.
        QTimer::singleShot(0, this, [] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        });
        dialog->accept();
      });
      QTest::mouseClick(Window->findChild<QPushButton*>(button), Qt::LeftButton);
    };
    choose("btnForeground", QColor(255, 255, 255));
    choose("btnBackground", QColor(0, 0, 0));
    QTRY_COMPARE(mark->text(), QStringLiteral("не читается"));
    choose("btnForeground", QColor(0, 0, 96));
    choose("btnBackground", QColor(255, 255, 255, 0));  // transparent: over white
    QTRY_COMPARE(mark->text(), QStringLiteral("читается"));
    // The dot size counts too; and a text that fits no symbol has no mark.
    Box("edtScaleToSave")->setValue(3);
    QTRY_COMPARE(mark->text(), QStringLiteral("читается"));
    Memo()->setPlainText(QString(1500, u'ж'));
    Window->findChild<QComboBox*>("cbxErrorCorrectionLevel")->setCurrentIndex(3);
    QTRY_COMPARE(mark->text(), QString());
  }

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
    QVERIFY(Window->OpenDroppedPicture(files));
    QCOMPARE(Memo()->toPlainText(), QStringLiteral("брошено"));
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
};

}  // namespace korvane

QTEST_MAIN(korvane::TMainFormTest)
#include "tst_mainform.moc"
