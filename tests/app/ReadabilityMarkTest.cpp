// The readability mark at the end of the status line.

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

class TReadabilityMarkTest : public TWindowTest {
  Q_OBJECT

private slots:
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
};

}  // namespace korvane

QTEST_MAIN(korvane::TReadabilityMarkTest)
#include "ReadabilityMarkTest.moc"
