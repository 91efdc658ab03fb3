#include "WorkProgress.h"

#include <QGuiApplication>

namespace korvane {

TWorkProgress::TWorkProgress(const QString& Caption, const QString& CancelText, QWidget* Parent,
                             std::chrono::milliseconds Delay)
    : FDialog(Caption, CancelText, 0, 0, Parent) {
  FDialog.setWindowTitle(QGuiApplication::applicationDisplayName());
  FDialog.setWindowModality(Qt::WindowModal);
  FDialog.setAutoReset(false);
  FDialog.setAutoClose(false);
  FDialog.setMinimumDuration(static_cast<int>(Delay.count()));
  // Shown after the delay whether or not the work reports its progress.
  FShowLater.setSingleShot(true);
  QObject::connect(&FShowLater, &QTimer::timeout, &FDialog, [this] { FDialog.show(); });
  FShowLater.start(Delay);
}

}  // namespace korvane
