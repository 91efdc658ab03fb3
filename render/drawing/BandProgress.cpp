/*
 * Keeps one observer per thread and calls it, when set, after a band.
 */
#include "BandProgress.h"

#include <utility>

namespace korvane {

namespace {

TBandObserver& ThreadObserver() {
  thread_local TBandObserver observer;
  return observer;
}

}  // namespace

TBandObserverScope::TBandObserverScope(TBandObserver Observer)
    : FPrevious(std::exchange(ThreadObserver(), std::move(Observer))) {}

// Scopes of one thread must end in reverse order, or a stale observer returns.
TBandObserverScope::~TBandObserverScope() { ThreadObserver() = std::move(FPrevious); }

void NotifyBandDrawn(std::int32_t BandRows, std::int32_t PictureRows) {
  if (const TBandObserver& observer = ThreadObserver()) observer(BandRows, PictureRows);
}

}  // namespace korvane
