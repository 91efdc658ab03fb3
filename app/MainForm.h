#pragma once

// The main window. The text box feeds the symbol object, which re-encodes on
// every change; the preview draws the symbol through the drawing layer, and
// saving writes it through the shared picture writer:
//
//   mmoText, edtQuietZone --RegenerateSymbol--> TQuillexQRCode (FSymbol)
//   FSymbol --DrawSymbol (stretched bitmap, black on white)--> pbPreview
//   FSymbol --SaveSymbolToFile (dot size, corner thickness)--> picture file
//   FSymbol --PNG (at most 4096 pixels a side) and SVG--> clipboard
//
// Everything runs on the user-interface thread but the writing of a picture
// file, which has a thread of its own while the window waits for it (with a
// progress dialog and Cancel when it lasts); an exception from a handler ends
// in the error box (ErrorBox.h) and the program goes on.

#include "SaveDialog.h"

#include "qrcode/QuillexQRCode.h"

#include <QIcon>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>

class QPainter;

namespace Ui {
class TfrmMain;
}

class TfrmMain final : public QWidget {
  Q_OBJECT

public:
  // Dialog is the save dialog to use; null makes the real one.
  explicit TfrmMain(QWidget* parent = nullptr, std::unique_ptr<TSaveDialog> Dialog = nullptr);
  ~TfrmMain() override;

  // The symbol object, for whoever needs to look at what is shown.
  korvane::TQuillexQRCode& Symbol() { return FSymbol; }
  TSaveDialog& SaveDialog() { return *dlgSaveToFile; }

  // The handlers, named after control and event.
  void mmoTextChange();
  void edtQuietZoneChange();
  void edtCornerThicknessChange();
  void pbPreviewPaint(QPainter& Painter);
  void btnSaveToFileClick();
  void pbPreviewCopy();

  // The memo's text as the symbol gets it: lines separated by CR LF.
  std::u16string MemoText() const;
  static constexpr int kMaxMemoLength = 1500;

  // How long a save runs before its progress dialog shows.
  void SetProgressDelay(std::chrono::milliseconds Delay) { FProgressDelay = Delay; }

  // The program's icon, in the sizes a desktop asks for.
  static QIcon ProgramIcon();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
  void RegenerateSymbol();
  // Writes the picture file Name (its extension chooses the format).
  void SaveSymbol(const QString& Name);
  std::int32_t QuietZoneSetting() const;
  std::int32_t CornerThickness() const;
  std::int32_t ScaleToSave() const;

  std::unique_ptr<Ui::TfrmMain> ui;
  std::unique_ptr<TSaveDialog> dlgSaveToFile;
  korvane::TQuillexQRCode FSymbol;
  bool FAltRepaintDone = false;
  bool FEncodedOnce = false;
  QString FQuietZoneText;  // the quiet-zone text last acted on
  std::chrono::milliseconds FProgressDelay{500};
  bool FSaving = false;               // a picture file is being written
  std::atomic<bool>* FSaveCancel = nullptr;  // set to stop the save under way
  bool FRegenerateAfterSave = false;  // the text or quiet zone changed meanwhile
  bool FCloseAfterSave = false;       // the window was closed meanwhile
};
