#pragma once

// Enhanced metafile files (EMF) from a TMetafile. The file holds:
//
//   EMR_HEADER               bounds (0, 0, W-1, H-1) inclusive, frame in
//                            0.01 mm of a 96-pixels-per-inch reference device
//   EMR_SELECTOBJECT         the stock null pen, so that nothing is outlined
//   for each record, in order:
//     EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_DELETEOBJECT
//                            only when the colour changes: a solid brush of
//                            the new colour replaces the old one
//     EMR_BITBLT (PATCOPY)   a filled rectangle, painted with that brush
//     EMR_FILLRGN            a filled region
//   EMR_SELECTOBJECT, EMR_DELETEOBJECT   the last brush let go
//   EMR_EOF
//
// A rectangle fill is written as EMR_BITBLT with PATCOPY and no source
// bitmap, as the Windows recorder itself writes it: every reader draws it
// exactly. All fields little-endian.

#include "render/drawing/Metafile.h"
#include "render/files/ByteSink.h"

#include <cstdint>
#include <vector>

namespace korvane {

void WriteEmf(TByteSink& Sink, const TMetafile& Metafile);
// The file of Metafile, appended to Out.
void WriteEmf(std::vector<std::uint8_t>& Out, const TMetafile& Metafile);

// Record types that the writer uses.
inline constexpr std::uint32_t EMR_HEADER = 1;
inline constexpr std::uint32_t EMR_EOF = 14;
inline constexpr std::uint32_t EMR_SELECTOBJECT = 37;
inline constexpr std::uint32_t EMR_CREATEBRUSHINDIRECT = 39;
inline constexpr std::uint32_t EMR_DELETEOBJECT = 40;
inline constexpr std::uint32_t EMR_FILLRGN = 71;
inline constexpr std::uint32_t EMR_BITBLT = 76;

}  // namespace korvane
