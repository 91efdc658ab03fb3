#pragma once

// SVG files from a TMetafile: an <svg> of exactly Width x Height pixels
// (its viewBox the same size, so nothing is scaled) with
// shape-rendering="crispEdges", so that edges on whole pixels stay sharp.
// Consecutive records of one colour (filled rectangles, and the rectangles
// of filled regions) become at most two paths of that colour:
//
// - the rectangles on the grid of the colour's first one (as high as it,
//   whole multiples of that height wide, at whole multiples of it from its
//   corner): the runs of dark modules. One stroked path, one unit wide in
//   units of that height ("scale(3)"), one subpath "m dx dy h w" a run,
//   each move relative or absolute, whichever is shorter. The view box
//   starts where the first such grid has its origin, half a unit up, so the
//   middle lines of the runs fall on whole numbers.
// - the others (the background, the corner line): one filled path of
//   closed outlines.
//
// One path is one shape to a viewer, so runs on adjacent rows meet without
// a seam at any zoom, with or without antialiasing. Colours are "#rgb"
// where that says the same as "#rrggbb".
//
// Of the settings, the writer uses the resolution: at 96 pixels per inch
// the width and height are bare numbers (CSS pixels, as always), at any
// other Dpi lengths in inches ("0.9667in"), so the picture prints at its
// size. A path whose colour has an alpha below 255 gets that fill-opacity
// or stroke-opacity.

#include "render/drawing/Metafile.h"
#include "render/drawing/PictureSettings.h"
#include "render/files/ByteSink.h"

#include <cstdint>
#include <vector>

namespace korvane {

void WriteSvg(TByteSink& Sink, const TMetafile& Metafile, const TPictureSettings& Settings = {});
// The file of Metafile, appended to Out.
void WriteSvg(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings = {});

}  // namespace korvane
