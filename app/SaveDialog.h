#pragma once

// The save dialog of the main window, behind a small interface so that the
// save handler can be exercised with a stand-in.

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

namespace korvane {

class TSaveDialog {
public:
  virtual ~TSaveDialog() = default;

  // Runs the dialog modally: true when the user confirmed a name (after any
  // question about replacing an existing file), false when cancelled.
  virtual bool Execute() = 0;
  virtual QString FileName() const = 0;
  // The name the dialog offers the next time it opens.
  virtual void SetFileName(const QString& Name) = 0;
  // The chosen filter entry, counted from 1.
  virtual int FilterIndex() const = 0;
  // Asks whether the existing file Name may be replaced.
  virtual bool ConfirmOverwrite(const QString& Name) = 0;

  // The folder the dialog shows, and its filter entry, as kept between runs
  // ("" and 0 when the dialog has none to keep); setting a folder that does
  // not exist or a filter out of range changes nothing.
  virtual QString Folder() const { return QString(); }
  virtual void SetFolder(const QString& /*Folder*/) {}
  virtual void SetFilterIndex(int /*Index*/) {}
  // The folder and filter the dialog starts with, and no last name.
  virtual void Reset() {}
};

// The filter entries, one a picture format in the order of their table
// (render/writers/PictureFormats.h): indices 1 to 5.
const QStringList& SaveFilters();

// The extension a name without one gets from the filter FilterIndex: the
// first of its format's (".png"); 0, no choice, counts as the first filter;
// none for an index out of range.
QString ExtensionForFilter(int FilterIndex);

// The dialog the user sees: the filters above, starting on the first; a
// question before replacing a file; only names in existing folders are
// accepted. It opens first in the user's pictures folder (the home folder
// when there is none) and keeps its last name, folder and filter while the
// program runs.
//
// Qt's dialog is made when it first opens (or is asked for, Widget()):
// making it reads the file system and the style's icons, which the
// window's start need not wait for. Until then the folder and filter set
// are held here, and it starts with them.
class TQtSaveDialog final : public TSaveDialog {
public:
  explicit TQtSaveDialog(QWidget* Parent);
  ~TQtSaveDialog() override;

  bool Execute() override;
  QString FileName() const override { return FFileName; }
  void SetFileName(const QString& Name) override;
  int FilterIndex() const override;
  bool ConfirmOverwrite(const QString& Name) override;
  QString Folder() const override;
  void SetFolder(const QString& Folder) override;
  void SetFilterIndex(int Index) override;
  void Reset() override;

  // Qt's dialog, made now if it is not yet.
  QFileDialog& Widget();
  bool Made() const { return FDialog != nullptr; }

  // The pictures folder, or the home folder when there is none.
  static QString DefaultFolder();

private:
  QWidget* FParent;
  std::unique_ptr<QFileDialog> FDialog;
  // Until the dialog is made: the folder it shows (absolute and clean, as
  // the dialog would give it back) and its filter entry.
  QString FFolder;
  int FFilter = 1;
  QString FFileName;
};

}  // namespace korvane
