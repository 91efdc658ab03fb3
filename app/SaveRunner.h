#pragma once

// Writing a picture file on a thread of its own while the window goes on (a
// large JPEG takes seconds). The work is any function that writes through
// the drawing layer: the bands it draws (BandProgress.h) move a progress
// dialog, which shows once the work has lasted the progress delay (whether
// or not bands are reported: a metafile has none), with a Cancel button.
// Cancelling, by the button or by Cancel(), stops the work at its next band
// with EPictureCancelled; the picture writers then remove the unfinished
// file and leave a file that was there as it was.
//
// The caller keeps what the work reads unchanged until Run returns (the
// window holds back a change of its symbol while Running()).

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

class QWidget;

namespace korvane {

class TSaveRunner final {
  Q_DECLARE_TR_FUNCTIONS(TSaveRunner)

public:
  // Parent is the window the progress dialog belongs to (it may be null).
  explicit TSaveRunner(QWidget* Parent) : FParent(Parent) {}

  // How long a save runs before its progress dialog shows.
  void SetProgressDelay(std::chrono::milliseconds Delay) { FProgressDelay = Delay; }
  std::chrono::milliseconds ProgressDelay() const { return FProgressDelay; }

  // Runs Work on a thread of its own, handling events until it ends; the
  // progress dialog says Caption. True when Work completed, false when it
  // was cancelled; any other exception of Work is raised again here.
  bool Run(const QString& Caption, const std::function<void()>& Work);

  // True while Run is under way.
  bool Running() const { return FRunning; }
  // Asks the work under way to stop at its next band (nothing when none).
  void Cancel();

private:
  QWidget* FParent;
  std::chrono::milliseconds FProgressDelay{500};
  bool FRunning = false;
  std::atomic<bool>* FCancel = nullptr;  // the running work's flag
};

}  // namespace korvane
