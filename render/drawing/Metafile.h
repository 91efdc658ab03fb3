#pragma once

// A metafile: a picture kept as the list of drawing operations that made it,
// and the canvas that records one.
//
// The picture is Width x Height logical units, one unit a pixel of the
// reference device (96 pixels per inch). The records are filled rectangles
// and filled regions, each with its colour, in drawing order; a stretched
// bitmap is recorded as the filled rectangles that show it (one for each run
// of equally coloured pixels in a bitmap row). Records are kept as drawn,
// also where they reach outside the picture.

#include "Canvas.h"
#include "Geometry.h"
#include "Region.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace korvane {

struct TFillRectRecord {
  TRect Rect;
  TColor Color = clBlack;
};

struct TFillRegionRecord {
  TRegion Region;
  TColor Color = clBlack;
};

using TMetafileRecord = std::variant<TFillRectRecord, TFillRegionRecord>;

class TMetafile final {
public:
  std::int32_t Width() const { return FWidth; }
  std::int32_t Height() const { return FHeight; }
  // Negative sizes are taken as 0.
  void SetWidth(std::int32_t Value) { FWidth = Value < 0 ? 0 : Value; }
  void SetHeight(std::int32_t Value) { FHeight = Value < 0 ? 0 : Value; }

  const std::vector<TMetafileRecord>& Records() const { return FRecords; }

private:
  friend class TMetafileCanvas;
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  std::vector<TMetafileRecord> FRecords;
};

// Records drawing for a metafile. The recording replaces the metafile's
// records when the canvas is destroyed; a canvas destroyed by an exception
// leaves the metafile as it was. The metafile must outlive the canvas.
class TMetafileCanvas final : public TCanvas {
public:
  explicit TMetafileCanvas(TMetafile& Metafile);
  ~TMetafileCanvas() override;

protected:
  void PaintRect(const TRect& Rect, TColor Color) override;
  void PaintRegion(const TRegion& Region, TColor Color) override;
  void PaintBitmap(const TRect& Rect, const TBitmap& Bitmap) override;

private:
  TMetafile& FMetafile;
  std::vector<TMetafileRecord> FRecords;
  int FUncaughtExceptions;
};

}  // namespace korvane
