#pragma once

// SVG files from a TMetafile: an <svg> of exactly Width x Height pixels
// (its viewBox in the same units, so nothing is scaled) with
// shape-rendering="crispEdges", so that edges on whole pixels stay sharp.
// Consecutive records of one colour are grouped in a <g fill="#rrggbb">; each
// filled rectangle is one <rect>, each filled region one <path> of closed
// rectangles.
//
// Of the settings, the writer uses the resolution and the alphas: at 96
// pixels per inch the width and height are bare numbers (CSS pixels, as
// always), at any other Dpi lengths in inches ("0.9667in"), so the picture
// prints at its size; a group whose colour is the background's or the
// foreground's, with an alpha below 255, gets that fill-opacity.

#include "Metafile.h"
#include "PictureSettings.h"
#include "PictureSink.h"

#include <cstdint>
#include <vector>

namespace korvane {

void WriteSvg(TByteSink& Sink, const TMetafile& Metafile, const TPictureSettings& Settings = {});
// The file of Metafile, appended to Out.
void WriteSvg(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings = {});

}  // namespace korvane
