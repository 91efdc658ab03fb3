#pragma once

// A region: a set of points given as a union of rectangles, built one
// rectangle at a time (the union of a region with a rectangular one).

#include "Geometry.h"

#include <cstddef>
#include <vector>

namespace korvane {

class TRegion final {
public:
  TRegion() = default;
  explicit TRegion(const TRect& Rect) { Union(Rect); }

  // Adds the points of Rect. Empty rectangles add nothing. The rectangles
  // are kept as given, in the order given; they may overlap.
  void Union(const TRect& Rect);

  // Room for Count rectangles in all, so that adding them allocates no more.
  void Reserve(std::size_t Count) { FRects.reserve(Count); }

  const std::vector<TRect>& Rects() const { return FRects; }
  bool IsEmpty() const { return FRects.empty(); }
  // The smallest rectangle holding every point; empty for an empty region.
  const TRect& Bounds() const { return FBounds; }

private:
  std::vector<TRect> FRects;
  TRect FBounds;
};

}  // namespace korvane
