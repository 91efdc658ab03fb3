#pragma once

// The main window. The text box feeds the symbol object, which re-encodes on
// every change; the preview draws the symbol through the drawing layer, and
// saving writes it through the shared picture writer:
//
//   mmoText, edtQuietZone --RegenerateSymbol--> TQuillexQRCode (FSymbol)
//   FSymbol --SymbolPreviewBitmap (DrawSymbol's stretched bitmap)--> pbPreview
//   FSymbol --SaveSymbolToFile (dot size, corner thickness)--> picture file
//   FSymbol --PNG (4 pixels a module or more, at most 4096 a side) and SVG--> clipboard (Export.h)
//   FSymbol --DrawSymbol, exact modules at a size in millimetres--> printer (Printing.h)
//   FSymbol --the clipboard's PNG, and a file of it--> drag and drop (Export.h)
//   the settings --a worker thread, after typing stops--> readability mark
//   a picture opened, dropped or pasted --its symbols' text--> mmoText
//
// While the text and settings fit no symbol, FSymbol keeps the last one: the
// preview greys it, and the saves, the copy, the drag and printing refuse
// with the encoding's error.
//
// The controls sit in a client area of their own, under the menu bar
// (MenuBar()), at the places of the form; the window is taller by the menu.
//
// The window's parts live in units of their own: the kept settings
// (KeptSettings.h, with the table of rows in AddKeptSettings below), the
// threaded save (SaveRunner.h), the clipboard's and the drag's pictures
// (Export.h) and printing (Printing.h). This class wires them to the form.
//
// The boxes, the level, the encoding, the colours, the save dialog's folder
// and filter and the printing size are kept between runs in an INI file
// under the user's config folder (SettingsFileName); with none stored the
// window starts with the defaults of the form.
//
// Everything runs on the user-interface thread but the writing of a picture
// file, which has a thread of its own while the window waits for it (with a
// progress dialog and Cancel when it lasts); an exception from a handler ends
// in the error box (ErrorBox.h) and the program goes on.

#include "Export.h"
#include "PictureOpener.h"
#include "SaveDialog.h"
#include "SaveRunner.h"

#include "qrcode/QuillexQRCode.h"

#include <QColor>
#include <QIcon>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

class QAction;
class QKeySequence;
class QMenuBar;
class QMimeData;
class QDragEnterEvent;
class QDropEvent;
class QPainter;
class QPrinter;

namespace korvane {

namespace Ui {
class TfrmMain;
}
class THistory;
class TKeptSettings;
class TReadabilityMark;
class TScreenScan;
struct TScreenPicture;

class TfrmMain final : public QWidget {
  Q_OBJECT

public:
  // Dialog is the save dialog to use; null makes the real one.
  explicit TfrmMain(QWidget* parent = nullptr, std::unique_ptr<TSaveDialog> Dialog = nullptr);
  ~TfrmMain() override;

  // The symbol object, for whoever needs to look at what is shown.
  korvane::TQuillexQRCode& Symbol() { return FSymbol; }

  // The side of the printed symbol, quiet zone included, in millimetres.
  double PrintSize() const { return FPrintSize; }
  void SetPrintSize(double Millimetres);
  static constexpr double kDefaultPrintSize = 40.0;
  static constexpr double kMinPrintSize = 5.0;
  static constexpr double kMaxPrintSize = 500.0;

  // What dragging the preview out carries: the PNG of the dot size's
  // picture, as image data and as a file in a folder of the window's own.
  std::unique_ptr<QMimeData> DragData();

  // The colours of the dark modules and of the background, used by the
  // preview and every picture; the background may be transparent (PNG and
  // SVG keep it so, the other formats show it over white).
  QColor Foreground() const { return FForeground; }
  QColor Background() const { return FBackground; }
  void SetColours(const QColor& Foreground, const QColor& Background);

  // Prints on Printer at the print size; a size too large for the paper is
  // warned about first, with the largest size that fits offered instead.
  // False when nothing was printed.
  bool Print(QPrinter& Printer);
  // Prints a sheet of Columns x Rows copies (Printing.h) at the print size,
  // or smaller where a cell is smaller; when not one fits a cell, says so
  // instead. False when nothing was printed.
  bool PrintSheet(QPrinter& Printer, int Columns, int Rows);

  // The INI file the settings are kept in.
  static QString SettingsFileName();

  // The memo's text as the symbol gets it: lines separated by CR LF.
  std::u16string MemoText() const;
  static constexpr int kMaxMemoLength = 1500;

  // How long a save or an opening runs before its progress dialog shows.
  void SetProgressDelay(std::chrono::milliseconds Delay) {
    FSaveRunner.SetProgressDelay(Delay);
    FPictureOpener.SetProgressDelay(Delay);
  }

  // The status line's mark of whether the symbol reads back (ReadabilityMark.h).
  TReadabilityMark& ReadabilityMark() { return *FReadability; }

  // The text of the QR symbols in a picture file into the memo, in place of
  // its text, as one edit (undone at once) cut to kMaxMemoLength like a
  // paste; a message when there is none or the file cannot be read. The
  // file is read off the window's thread (PictureOpener.h): nothing happens
  // when the user cancels.
  void OpenPictureFile(const QString& Name);
  // A file given to the program (its argument, a drop on the window): a
  // PNG, BMP or JPEG picture as OpenPictureFile, a UTF-8 text file's text in
  // place of the memo's as a paste; anything else is refused with a message.
  void OpenFile(const QString& Name);
  TPictureOpener& PictureOpener() { return FPictureOpener; }

  // The texts saved, copied or printed (History.h).
  THistory& History() { return *FHistory; }
  // Scanning the screen for symbols (ScreenScan.h).
  TScreenScan& ScreenScan() { return *FScreenScan; }
  // The korvane-cli command that writes the picture a save of the dialog's
  // format writes (CommandLine.h).
  QString PictureCommandLine() const;
  // A drop on the window: the first local file it offers is opened (with a
  // message in the error box when it cannot be); false when it offers none.
  bool OpenDroppedFile(const QMimeData& Offer);

  // The menu bar above the client area, and the commands by their object
  // names ("actSave", ...; null for none), which the menu bar, the preview's
  // context menu and the keys share.
  QMenuBar* MenuBar() const { return FMenuBar; }
  QAction* Command(const QString& Name) const;
  // The client area: the form's controls, at the form's places.
  QWidget* ClientArea() const { return FClient; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A picture file dropped on the window is opened.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  // The handlers, named after control and event. Each is connected to its
  // control's signal, or to a shortcut or an entry of the preview's context
  // menu, through Guarded (ErrorBox.h).
  void mmoTextChange();
  void edtQuietZoneChange();
  void edtCornerThicknessChange();
  void pbPreviewPaint(QPainter& Painter);
  void btnSaveToFileClick();
  void pbPreviewCopy();
  void cbxErrorCorrectionLevelChange();
  void cbxEncodingChange();
  // Micro QR on or off: the version and mask boxes offer its choices.
  void chkMicroChange();
  void cbxSymbolVersionChange();
  void cbxMaskChange();
  // Fills the version and mask boxes with «авто» and the versions (1 to 40,
  // or M1 to M4) and masks (0 to 7, or 0 to 3) of the kind the check box
  // chooses; a choice the new kind lacks goes back to «авто».
  void FillSymbolChoices();
  // The buttons: Qt's colour dialog, then a warning (without refusing) when
  // many readers would fail on the colours.
  void btnForegroundClick();
  void btnBackgroundClick();

  // The commands of the preview's context menu and of the shortcuts.
  // Printing: Qt's print dialog (with the symbol's size on a page of its
  // own) and its print preview.
  void PrintSymbolDialog();
  void PrintPreviewDialog();
  // Open Picture: the file dialog, then OpenPictureFile.
  void OpenPicture();
  // The About box: version, licence, libraries.
  void ShowAbout();
  // Every kept setting back to its default, and nothing stored.
  void RestoreDefaults();
  // The picture on the clipboard into the memo as a paste, as its text.
  void PastePicture();
  // «Сканировать экран»: the symbols on the screen into the memo.
  void ScanScreen();
  void TakeScreenPicture(const TScreenPicture& Picture);
  // «Копировать как команду»: Command() to the clipboard.
  void CopyCommand();
  // The history's dialog; the text chosen into the memo.
  void ShowHistory();
  // The text of a picture into the memo, or its message raised.
  void TakePictureText(const TPictureText& Read);

  // A command (object name Name) with its keys, which work in the window
  // (in Scope only, when given).
  QAction* AddCommand(const QString& Name, const QString& Text, const QKeySequence& Keys, void (TfrmMain::*Handler)(),
                      QWidget* Scope = nullptr);
  // The menu bar's menus, made of the commands.
  void BuildMenuBar();
  // The memo's cut-off and the warnings of the look, for the status line.
  QString StatusWarnings() const;
  // Throws the last encoding's error while the text and settings fit no
  // symbol: the saves, copies, drags and prints refuse with its message.
  void RefuseWhileOutOfDate() const;

  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
  void RegenerateSymbol();
  // Writes the picture file Name (its extension chooses the format).
  void SaveSymbol(const QString& Name);
  std::int32_t QuietZoneSetting() const;
  std::int32_t CornerThickness() const;
  std::int32_t ScaleToSave() const;
  // The dot size, the corner line and the colours, as the pictures take them.
  TSymbolLook Look() const;
  // The table of the kept settings: a row each.
  void AddKeptSettings();
  void ShowStatus();
  void StartDrag();
  void ShowColours();
  void WarnAboutColours();

  std::unique_ptr<Ui::TfrmMain> ui;
  QWidget* FClient = nullptr;
  QMenuBar* FMenuBar = nullptr;
  QMenu* FTemplateMenu = nullptr;
  QString FLevelHText;  // the level box's entry H, which Micro QR lacks
  std::unique_ptr<TSaveDialog> dlgSaveToFile;
  bool FFileDialogShown = false;  // a file dialog has opened: the next opens where it was
  korvane::TQuillexQRCode FSymbol;
  bool FAltRepaintDone = false;
  bool FEncodedOnce = false;
  QString FQuietZoneText;  // the quiet-zone text last acted on
  TSaveRunner FSaveRunner{this};
  bool FRegenerateAfterSave = false;  // the text or quiet zone changed during a save
  bool FCloseAfterSave = false;       // the window was closed during a save
  std::exception_ptr FEncodeError;    // the last encoding failed with this
  std::vector<QAction*> FCommands;    // the context menu's entries; null: a separator
  std::unique_ptr<TKeptSettings> FKeptSettings;
  double FPrintSize = kDefaultPrintSize;
  std::unique_ptr<QTemporaryDir> FDragFolder;  // the dragged picture's file
  QColor FForeground = Qt::black;
  QColor FBackground = Qt::white;
  std::unique_ptr<THistory> FHistory;
  TPictureOpener FPictureOpener{this};
  TScreenScan* FScreenScan = nullptr;              // a child of the window
  std::unique_ptr<TReadabilityMark> FReadability;  // last: its thread ends first
};

}  // namespace korvane
