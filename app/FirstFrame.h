#pragma once

// The moment a window's first frame is on the screen, for timing a start
// from outside (bench/window_start.py). With KORVANE_FIRST_FRAME in the
// environment the program writes "first-frame <ns>" to standard output, the
// CLOCK_MONOTONIC time once the window's first paint has been handed to the
// display, and quits; without it nothing happens. Header-only, so that the
// minimal Qt window the benchmark compares with (bench/MinimalWindow.cpp)
// stops at the very same point without linking the program's parts.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace korvane {

class TFirstFrameWatch final : public QObject {
public:
  using QObject::QObject;

  // Watches Window when the environment asks for it.
  static void Install(QWidget& Window) {
    if (qEnvironmentVariableIsSet("KORVANE_FIRST_FRAME")) Window.installEventFilter(new TFirstFrameWatch(&Window));
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The paint of the window runs its children's in the same pass and
    // ends with the flush to the display: what is queued now runs after it.
    if (event->type() == QEvent::Paint && !FSeen) {
      FSeen = true;
      QTimer::singleShot(0, this, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

private:
  bool FSeen = false;
};

}  // namespace korvane
