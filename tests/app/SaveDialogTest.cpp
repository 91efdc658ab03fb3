// The save dialog the user sees: its filters and its folders.

#include "WindowTestSupport.h"

namespace korvane {

class TSaveDialogTest : public TWindowTest {
  Q_OBJECT

private slots:
  // Qt splits a filter's patterns at spaces: each entry must come out as
  // the patterns it names.
  void saveDialogFiltersAsQtParsesThem() {
    TQtSaveDialog dialog(Window.get());
    QVERIFY(Window->findChild<QFileDialog*>() == nullptr);  // made when first used
    QFileDialog* files = &dialog.Widget();
    QCOMPARE(Window->findChild<QFileDialog*>(), files);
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

  // What is set before Qt's dialog is made is what it reports meanwhile, as
  // the made dialog does, and what it opens with: a folder that does not
  // exist and a filter out of range change nothing, a folder is given back
  // clean, and Reset goes back to the start.
  void folderAndFilterHoldUntilTheDialogIsMade() {
    QTemporaryDir kept;
    const QString folder = kept.filePath("Сохранённые");
    QVERIFY(QDir().mkpath(folder));
    for (const bool madeAtOnce : {false, true}) {
      TQtSaveDialog dialog(Window.get());
      if (madeAtOnce) dialog.Widget();
      const QString start = QDir(TQtSaveDialog::DefaultFolder()).absolutePath();
      QCOMPARE(dialog.Folder(), start);
      QCOMPARE(dialog.FilterIndex(), 1);
      dialog.SetFolder(kept.filePath("no such folder"));
      dialog.SetFolder(QString());
      dialog.SetFilterIndex(0);
      dialog.SetFilterIndex(static_cast<int>(SaveFilters().size()) + 1);
      QCOMPARE(dialog.Folder(), start);
      QCOMPARE(dialog.FilterIndex(), 1);
      dialog.SetFolder(folder + "/../Сохранённые/./");
      dialog.SetFilterIndex(4);
      QCOMPARE(dialog.Folder(), folder);
      QCOMPARE(dialog.FilterIndex(), 4);
      QCOMPARE(dialog.Made(), madeAtOnce);
      const QFileDialog& files = dialog.Widget();
      QCOMPARE(files.directory().absolutePath(), folder);
      QCOMPARE(files.selectedNameFilter(), SaveFilters().at(3));
      QCOMPARE(dialog.Folder(), folder);
      QCOMPARE(dialog.FilterIndex(), 4);
      dialog.Reset();
      QCOMPARE(dialog.Folder(), start);
      QCOMPARE(dialog.FilterIndex(), 1);
      QCOMPARE(files.directory().absolutePath(), start);
    }
  }

  // The window's own dialog: its start makes none; Open Picture opens
  // first in the save folder kept from the last run, and the first save in
  // that folder and on the kept filter.
  void windowMakesItsSaveDialogWhenFirstUsed() {
    QTemporaryDir kept;
    Window.reset();
    {
      QSettings stored(TfrmMain::SettingsFileName(), QSettings::IniFormat);
      stored.setValue("Save/Folder", kept.path());
      stored.setValue("Save/Filter", 5);
    }
    TfrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.findChild<QFileDialog*>() == nullptr);
    QStringList shown;
    QString filter;
    const auto look = [&] {
      QTimer::singleShot(0, this, [&] {
        auto* files = window.findChild<QFileDialog*>();
        if (files == nullptr) return;
        shown << files->directory().absolutePath();
        filter = files->selectedNameFilter();
        files->reject();
      });
    };
    look();
    window.Command("actOpenPicture")->trigger();
    look();
    window.Command("actSave")->trigger();
    QCOMPARE(shown, (QStringList{kept.path(), kept.path()}));
    QCOMPARE(filter, SaveFilters().at(4));
  }
};

}  // namespace korvane

QTEST_MAIN(korvane::TSaveDialogTest)
#include "SaveDialogTest.moc"
