#include "SaveRunner.h"

#include "WorkProgress.h"

#include "render/drawing/BandProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>

namespace korvane {

void TSaveRunner::Cancel() {
  if (FCancel != nullptr) *FCancel = true;
}

bool TSaveRunner::Run(const QString& Caption, const std::function<void()>& Work) {
  struct TJob {
    std::atomic<std::int64_t> RowsDrawn{0};
    std::atomic<std::int32_t> Rows{0};
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> Done{false};
    std::exception_ptr Error;
  };
  TJob job;

  TWorkProgress shown(Caption, tr("Cancel"), FParent, FProgressDelay);
  QProgressDialog& progress = shown.Dialog();
  QTimer poll;
  // Cancel hides the dialog at once; the thread stops at its next band.
  QObject::connect(&progress, &QProgressDialog::canceled, &poll, [&job, &poll, &shown] {
    job.Cancelled = true;
    poll.stop();
    shown.NeverShow();
  });
  QObject::connect(&poll, &QTimer::timeout, &progress, [&job, &progress] {
    if (const std::int32_t rows = job.Rows; rows > 0) {
      progress.setMaximum(rows);
      progress.setValue(static_cast<int>(std::min<std::int64_t>(job.RowsDrawn, rows - 1)));
    }
  });
  poll.start(50);

  QEventLoop wait;
  FRunning = true;
  FCancel = &job.Cancelled;
  {
    std::jthread worker([&] {
      const TBandObserverScope observer([&job](std::int32_t bandRows, std::int32_t rows) {
        job.Rows = rows;
        job.RowsDrawn += bandRows;
        if (job.Cancelled) throw EPictureCancelled();
      });
      try {
        if (job.Cancelled) throw EPictureCancelled();
        Work();
      } catch (...) {
        job.Error = std::current_exception();
      }
      job.Done = true;
      QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!job.Done) wait.exec();
    // The wait can end first when the application is quitting: the work is
    // then cancelled, and leaving this block waits for the thread to stop.
    if (!job.Done) job.Cancelled = true;
  }
  FRunning = false;
  FCancel = nullptr;
  shown.NeverShow();
  poll.stop();
  progress.close();

  if (!job.Error) return true;
  try {
    std::rethrow_exception(job.Error);
  } catch (const EPictureCancelled&) {
    // Asked for: nothing to report.
  }
  return false;
}

}  // namespace korvane
