#pragma once

// The canvas of the drawing layer: a drawing surface with a pen and a brush.
//
// The pen's colour is the foreground: whoever draws reads it (DrawSymbol
// paints dark modules and the corner line in it). This layer draws no lines,
// so the pen mode only matters to callers that look at it. The brush fills:
// FillRect and FillRegion paint with the brush colour when its style is
// bsSolid and paint nothing when it is bsClear. StretchDraw copies a bitmap
// onto a rectangle, nearest-neighbour: every target pixel takes the colour of
// the one source pixel it falls on, so whole pixels are replicated and
// nothing is smoothed.
//
// Two canvases exist: TBitmapCanvas (BitmapCanvas.h) draws into a raster
// bitmap, and TMetafileCanvas records a metafile. A canvas keeps no drawing
// state other than its pen and brush.

#include "Bitmap.h"
#include "Geometry.h"
#include "Region.h"

#include <cstdint>

namespace korvane {

enum class TPenMode : std::uint8_t { pmCopy, pmNot, pmXor };
enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  TPenMode Mode = TPenMode::pmCopy;
  friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

class TCanvas {
public:
  virtual ~TCanvas() = default;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen& Pen() { return FPen; }
  const TPen& Pen() const { return FPen; }
  TBrush& Brush() { return FBrush; }
  const TBrush& Brush() const { return FBrush; }

  // Paints the points of Rect with the brush.
  void FillRect(const TRect& Rect);
  // Paints the points of Region with the brush.
  void FillRegion(const TRegion& Region);
  // Copies Bitmap onto Rect, stretched or shrunk, nearest-neighbour. Nothing
  // is drawn for an empty rectangle or bitmap.
  void StretchDraw(const TRect& Rect, const TBitmap& Bitmap);
  // The area outside which drawing leaves no trace, so that a drawer may
  // skip what falls outside it; the whole plane for a canvas that keeps
  // everything (a metafile).
  virtual TRect VisibleBounds() const { return TRect{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded}; }

protected:
  static constexpr std::int32_t kUnbounded = 0x7FFFFFFF;

  TCanvas() = default;

  // The primitives behind the public operations, called only for a solid
  // brush and a non-empty rectangle, region or bitmap.
  virtual void PaintRect(const TRect& Rect, TColor Color) = 0;
  // Paints each rectangle of the region in turn.
  virtual void PaintRegion(const TRegion& Region, TColor Color);
  virtual void PaintBitmap(const TRect& Rect, const TBitmap& Bitmap) = 0;

private:
  TPen FPen;
  TBrush FBrush;
};

}  // namespace korvane
