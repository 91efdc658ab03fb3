// The save dialog the user sees: its filters and its folders.

#include "WindowTestSupport.h"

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
#include "render/PictureFile.h"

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

namespace korvane {

class TSaveDialogTest : public TWindowTest {
  Q_OBJECT

private slots:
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
};

}  // namespace korvane

QTEST_MAIN(korvane::TSaveDialogTest)
#include "SaveDialogTest.moc"
