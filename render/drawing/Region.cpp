/*
 * Keeps the given rectangles and widens one bounding box around them.
 */
#include "Region.h"

#include <algorithm>

namespace korvane {

void TRegion::Union(const TRect& Rect) {
  if (Rect.IsEmpty()) return;
  // The first rectangle replaces FBounds, whose initial value must not widen the result.
  if (FRects.empty()) {
    FBounds = Rect;
  } else {
    FBounds = TRect{std::min(FBounds.Left, Rect.Left), std::min(FBounds.Top, Rect.Top),
                    std::max(FBounds.Right, Rect.Right), std::max(FBounds.Bottom, Rect.Bottom)};
  }
  FRects.push_back(Rect);
}

}  // namespace korvane
