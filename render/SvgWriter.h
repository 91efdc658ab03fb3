#pragma once

// SVG files from a TMetafile: an <svg> of exactly Width x Height pixels
// (its viewBox in the same units, so nothing is scaled) with
// shape-rendering="crispEdges", so that edges on whole pixels stay sharp.
// Consecutive records of one colour are grouped in a <g fill="#rrggbb">; each
// filled rectangle is one <rect>, each filled region one <path> of closed
// rectangles.

#include "Metafile.h"
#include "PictureSink.h"

#include <cstdint>
#include <vector>

namespace korvane {

void WriteSvg(TByteSink& Sink, const TMetafile& Metafile);
// The same with the first record (a picture's background) drawn at an
// opacity of FirstOpacity / 255 (fill-opacity); 255 writes the file above.
void WriteSvg(TByteSink& Sink, const TMetafile& Metafile, std::uint8_t FirstOpacity);
// The file of Metafile, appended to Out.
void WriteSvg(std::vector<std::uint8_t>& Out, const TMetafile& Metafile);

}  // namespace korvane
