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
