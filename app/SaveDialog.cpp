/*
 * Lets the user choose where a picture is saved, through a Qt file dialog that is made on first
 * use. Until then the folder and the filter live in FFolder and FFilter; once the dialog exists,
 * it holds them and the getters ask it. Filter entries count from 1 and follow the order of
 * kPictureFormats, which the label list and the extension lookup both rely on. The last confirmed
 * name is kept apart from both and decides the folder whenever it is set.
 */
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
  // Returning without the base call keeps the dialog open, so the user can correct the folder. An
  // empty selection is left to the base class to deal with.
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

// Built once, on the first call, and shared afterwards. The label at position i belongs to
// kPictureFormats[i], so its filter number is i + 1.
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
  // Filters 0 and 1 both reach formats[0], since max(0, 1) - 1 = 0; filter 3 reaches formats[2].
  const std::string_view extension = formats[static_cast<std::size_t>(std::max(FilterIndex, 1) - 1)].Extensions[0];
  return QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
}

TQtSaveDialog::TQtSaveDialog(QWidget* Parent) : FParent(Parent) {
  // The first time in the user's pictures folder; later the folder of the
  // last name (see Execute).
  Reset();
}

TQtSaveDialog::~TQtSaveDialog() = default;

QFileDialog& TQtSaveDialog::Widget() {
  if (!FDialog) {
    FDialog = std::make_unique<TPathMustExistDialog>(FParent);
    FDialog->setAcceptMode(QFileDialog::AcceptSave);
    FDialog->setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog: the same on every desktop, and in Russian with Qt's
    // translations loaded.
    FDialog->setOption(QFileDialog::DontUseNativeDialog);
    FDialog->setNameFilters(SaveFilters());
    // FFilter starts at 1 and SetFilterIndex refuses values outside the list, so the index stays
    // in range.
    FDialog->selectNameFilter(SaveFilters().at(FFilter - 1));
    FDialog->setDirectory(FFolder);
  }
  return *FDialog;
}

QString TQtSaveDialog::DefaultFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void TQtSaveDialog::Reset() {
  FFileName.clear();
  FFilter = 1;
  FFolder = QDir(DefaultFolder()).absolutePath();
  if (FDialog) {
    FDialog->selectNameFilter(SaveFilters().first());
    FDialog->setDirectory(FFolder);
  }
}

QString TQtSaveDialog::Folder() const {
  // After a save, the folder of the last name.
  if (!FFileName.isEmpty()) return QFileInfo(FFileName).absolutePath();
  return FDialog ? FDialog->directory().absolutePath() : FFolder;
}

void TQtSaveDialog::SetFolder(const QString& Folder) {
  if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) return;
  FFolder = QDir(Folder).absolutePath();
  if (FDialog) FDialog->setDirectory(Folder);
}

void TQtSaveDialog::SetFilterIndex(int Index) {
  if (Index < 1 || Index > SaveFilters().size()) return;
  FFilter = Index;
  if (FDialog) FDialog->selectNameFilter(SaveFilters().at(Index - 1));
}

bool TQtSaveDialog::Execute() {
  QFileDialog& dialog = Widget();
  if (!FFileName.isEmpty()) dialog.selectFile(FFileName);
  // A cancelled run leaves FFileName as it was, so the next run offers the same name again.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FFileName = dialog.selectedFiles().first();
  return true;
}

void TQtSaveDialog::SetFileName(const QString& Name) { FFileName = Name; }

int TQtSaveDialog::FilterIndex() const {
  // A label that is not in the list gives -1 + 1 = 0, which ExtensionForFilter treats as the first
  // filter.
  return FDialog ? static_cast<int>(SaveFilters().indexOf(FDialog->selectedNameFilter())) + 1 : FFilter;
}

bool TQtSaveDialog::ConfirmOverwrite(const QString& Name) {
  // The same question the dialog asks for a name the user picked.
  const QString title = FDialog ? FDialog->windowTitle() : QString();
  // No is the default button, so pressing Enter without reading keeps the existing file; any
  // answer but Yes counts as a refusal.
  const auto answer = QMessageBox::warning(
      FParent, title.isEmpty() ? QGuiApplication::applicationDisplayName() : title,
      QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(Name).fileName()),
      QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return answer == QMessageBox::Yes;
}

}  // namespace korvane
