#include "SaveDialog.h"

#include "render/writers/PictureFormats.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include <algorithm>

namespace korvane {

namespace {

// A file dialog that accepts a name only in a folder that exists.
class TPathMustExistDialog final : public QFileDialog {
public:
  using QFileDialog::QFileDialog;

protected:
  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.first()).absoluteDir().exists()) {
      QMessageBox::warning(
          this, windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : windowTitle(),
          QFileDialog::tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
              .arg(QFileInfo(files.first()).absolutePath()));
      return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

const QStringList& SaveFilters() {
  static const QStringList filters = [] {
    QStringList labels;
    for (const korvane::TPictureFormatInfo& info : korvane::kPictureFormats) {
      labels << QString::fromLatin1(info.DialogLabel.data(), static_cast<qsizetype>(info.DialogLabel.size()));
    }
    return labels;
  }();
  return filters;
}

QString ExtensionForFilter(int FilterIndex) {
  const auto& formats = korvane::kPictureFormats;
  if (FilterIndex < 0 || FilterIndex > static_cast<int>(formats.size())) return QString();
  const std::string_view extension = formats[static_cast<std::size_t>(std::max(FilterIndex, 1) - 1)].Extensions[0];
  return QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
}

TQtSaveDialog::TQtSaveDialog(QWidget* Parent) : FDialog(std::make_unique<TPathMustExistDialog>(Parent)) {
  FDialog->setAcceptMode(QFileDialog::AcceptSave);
  FDialog->setFileMode(QFileDialog::AnyFile);
  // Qt's own dialog: the same on every desktop, and in Russian with Qt's
  // translations loaded.
  FDialog->setOption(QFileDialog::DontUseNativeDialog);
  FDialog->setNameFilters(SaveFilters());
  // The first time in the user's pictures folder; later the folder of the
  // last name (see Execute).
  Reset();
}

QString TQtSaveDialog::DefaultFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void TQtSaveDialog::Reset() {
  FDialog->selectNameFilter(SaveFilters().first());
  FDialog->setDirectory(DefaultFolder());
  FFileName.clear();
}

QString TQtSaveDialog::Folder() const {
  // After a save, the folder of the last name.
  return FFileName.isEmpty() ? FDialog->directory().absolutePath() : QFileInfo(FFileName).absolutePath();
}

void TQtSaveDialog::SetFolder(const QString& Folder) {
  if (!Folder.isEmpty() && QFileInfo(Folder).isDir()) FDialog->setDirectory(Folder);
}

void TQtSaveDialog::SetFilterIndex(int Index) {
  if (Index >= 1 && Index <= SaveFilters().size()) FDialog->selectNameFilter(SaveFilters().at(Index - 1));
}

TQtSaveDialog::~TQtSaveDialog() = default;

bool TQtSaveDialog::Execute() {
  if (!FFileName.isEmpty()) FDialog->selectFile(FFileName);
  if (FDialog->exec() != QDialog::Accepted || FDialog->selectedFiles().isEmpty()) return false;
  FFileName = FDialog->selectedFiles().first();
  return true;
}

void TQtSaveDialog::SetFileName(const QString& Name) { FFileName = Name; }

int TQtSaveDialog::FilterIndex() const {
  return static_cast<int>(SaveFilters().indexOf(FDialog->selectedNameFilter())) + 1;
}

bool TQtSaveDialog::ConfirmOverwrite(const QString& Name) {
  // The same question the dialog asks for a name the user picked.
  const auto answer = QMessageBox::warning(
      FDialog->parentWidget(),
      FDialog->windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : FDialog->windowTitle(),
      QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(Name).fileName()),
      QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return answer == QMessageBox::Yes;
}

}  // namespace korvane
