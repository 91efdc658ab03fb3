#pragma once

// Watching a long picture being written. The raster picture of a symbol is
// drawn band by band (RasterPicture.h); a thread that writes one can follow
// the bands, and stop the writing, by installing an observer for as long as
// a TBandObserverScope lives. The observer belongs to the thread that
// installed it: other threads writing pictures at the same time are not
// seen.

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace korvane {

// Raised by an observer to stop the picture being written. It travels like
// any other failure: a save removes its temporary file and leaves a file
// that was there as it was.
class EPictureCancelled : public std::runtime_error {
public:
  EPictureCancelled() : std::runtime_error("The picture was cancelled") {}
};

// Called on the drawing thread after each band of a symbol's raster picture
// is drawn, with the rows of that band and the rows of the whole picture.
// The bands of one picture add up to its height (in whatever order the
// writer asks for them).
using TBandObserver = std::function<void(std::int32_t BandRows, std::int32_t PictureRows)>;

class TBandObserverScope final {
public:
  explicit TBandObserverScope(TBandObserver Observer);
  // Puts back the observer that was there before.
  ~TBandObserverScope();
  TBandObserverScope(const TBandObserverScope&) = delete;
  TBandObserverScope& operator=(const TBandObserverScope&) = delete;

private:
  TBandObserver FPrevious;
};

// Tells this thread's observer, if any, that a band was drawn.
void NotifyBandDrawn(std::int32_t BandRows, std::int32_t PictureRows);

}  // namespace korvane
