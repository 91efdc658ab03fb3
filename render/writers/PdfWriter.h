#pragma once

// PDF and EPS files from a TMetafile: vector pictures for print shops and
// layout programs. Both are written by hand; what they hold is small and
// fixed:
//
//   PDF 1.4  one page whose MediaBox is the picture's size at the settings'
//            resolution (Width * 72 / Dpi points), one uncompressed content
//            stream that maps the metafile's pixels onto it (y downwards),
//            each colour set once a run of records of that colour, each
//            filled rectangle one "re" subpath and each filled region one
//            "re" a rectangle, filled together; a colour's alpha below 255 is an
//            ExtGState with that fill alpha (ca). No dates or identifiers: the same picture
//            gives the same bytes.
//   EPS 3.0  PostScript level 2 with the same drawing: a BoundingBox in
//            whole points round the picture, the exact size in its
//            HiResBoundingBox, a procedure R that makes one rectangle path,
//            each run of records of one colour filled once. EPS has no
//            transparency (TPictureFormatInfo::HasAlpha is false).
//
// Colours are written as fractions of 255 with four decimals, which every
// reader turns back into the same 8-bit value. Of the settings, the writers
// use the resolution.

#include "render/drawing/Metafile.h"
#include "render/drawing/PictureSettings.h"
#include "render/files/ByteSink.h"

#include <cstdint>
#include <vector>

namespace korvane {

void WritePdf(TByteSink& Sink, const TMetafile& Metafile, const TPictureSettings& Settings = {});
void WritePdf(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings = {});

void WriteEps(TByteSink& Sink, const TMetafile& Metafile, const TPictureSettings& Settings = {});
void WriteEps(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings = {});

}  // namespace korvane
