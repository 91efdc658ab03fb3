#pragma once

// Helpers shared by the window tests, and their fixture.

#include "MainForm.h"
#include "PreviewBox.h"

#include "support/ZbarDecode.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ErrorBox.h"
#include "MainForm.h"
#include "Messages.h"
#include "PreviewBox.h"
#include "Printing.h"
#include "ReadabilityMark.h"
#include "SaveDialog.h"
#include "SymbolStatus.h"

#include "qrcode/Exceptions.h"
#include "qrcode/Utf8.h"
#include "render/writers/PictureFile.h"

#include <QAccessible>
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

namespace korvane::test {

// What zbar reads in the window's preview: the payload's bytes, or "" when
// it finds no symbol or more than one.
inline std::string DecodePreview(TfrmMain& window) {
  const QImage image =
      window.findChild<TPreviewBox*>("pbPreview")->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  std::vector<std::uint8_t> grey;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    grey.insert(grey.end(), line, line + image.width());
  }
  // A light border round the preview, as paper would give it.
  const int border = 20;
  const int w = image.width() + 2 * border;
  std::vector<std::uint8_t> framed(static_cast<std::size_t>(w * (image.height() + 2 * border)), 255);
  for (int y = 0; y < image.height(); ++y) {
    std::copy_n(grey.begin() + y * image.width(), image.width(), framed.begin() + (y + border) * w + border);
  }
  const auto found = DecodeWithZbar(framed, w, image.height() + 2 * border);
  return found.size() == 1 ? found[0] : std::string();
}

}  // namespace korvane::test

namespace korvane {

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
  // After a save, the folder of the last name, as the real dialog.
  QString Folder() const override { return FName.isEmpty() ? ShownFolder : QFileInfo(FName).absolutePath(); }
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

inline QRgb PreviewPixel(TfrmMain& window, int x, int y) {
  return window.findChild<TPreviewBox*>("pbPreview")->grab().toImage().pixel(x, y);
}

inline std::string Utf8WithMark(const std::u16string& text) { return "\xEF\xBB\xBF" + korvane::ToUtf8(text); }

inline void WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(content), content.size());
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Everything under a folder, hidden entries too, sorted: the relative path
// and what it is, with the content of a file.
inline QStringList FolderSnapshot(const QString& root) {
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
inline int SvgWidth(const QByteArray& svg) {
  const auto match = QRegularExpression(QStringLiteral("<svg [^>]*width=\"(\\d+)\"")).match(QString::fromUtf8(svg));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// What zbar reads in a picture: the payload's bytes, or "" for no symbol.
inline std::string DecodeImage(const QImage& picture) {
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < grey.height(); ++y) {
    pixels.insert(pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
  }
  const auto found = korvane::test::DecodeWithZbar(pixels, grey.width(), grey.height());
  return found.size() == 1 ? found[0] : std::string();
}

}  // namespace korvane

Q_DECLARE_METATYPE(korvane::TSaveFault)

namespace korvane {

// The window tests' fixture: a new window for every test, with a stand-in
// save dialog, the error box's messages collected, the settings in a
// config folder of the test's own and the texts in Russian.
class TWindowTest : public QObject {
  Q_OBJECT

protected:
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

  // Chooses the context menu's entry Text (without its mnemonic mark) by
  // keyboard, as a user does; false when the menu has no such entry.
  bool ChooseFromContextMenu(const QString& Text) {
    bool chosen = false;
    const bool opened = WithContextMenu([&chosen, &Text](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        if (QString(action->text()).remove(u'&') != Text) continue;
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

  // Qt's test library calls these by name (protected: a test may start
  // over with init()).
protected slots:
  void initTestCase() {
    // The window's texts, as the program loads them on a system in a
    // language the program has no translation into: Russian.
    QVERIFY(InstallTranslations(QLocale(QLocale::German, QLocale::Germany)));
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

protected:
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

protected slots:
  void cleanup() {
    Window.reset();
    SetErrorSink(nullptr);
  }
};

}  // namespace korvane
