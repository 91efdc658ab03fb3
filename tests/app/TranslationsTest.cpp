// The window's language.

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

class TTranslationsTest : public TWindowTest {
  Q_OBJECT

private slots:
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
};

}  // namespace korvane

QTEST_MAIN(korvane::TTranslationsTest)
#include "TranslationsTest.moc"
