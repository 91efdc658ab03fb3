#pragma once

// The progress dialog of work that runs on a thread of its own (a save, the
// reading of a picture): window-modal, with a Cancel button and no bar until
// the work reports its size, shown only once the work has lasted Delay, so
// that quick work shows nothing.

#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <chrono>

class QWidget;

namespace korvane {

class TWorkProgress final {
public:
  TWorkProgress(const QString& Caption, const QString& CancelText, QWidget* Parent, std::chrono::milliseconds Delay);
  TWorkProgress(const TWorkProgress&) = delete;
  TWorkProgress& operator=(const TWorkProgress&) = delete;

  QProgressDialog& Dialog() { return FDialog; }
  // The dialog is not to show after all (the work was cancelled).
  void NeverShow() { FShowLater.stop(); }

private:
  QProgressDialog FDialog;
  QTimer FShowLater;
};

}  // namespace korvane
