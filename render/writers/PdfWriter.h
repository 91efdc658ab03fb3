#pragma once

// PDF and EPS files from a TMetafile: vector pictures for print shops and
// layout programs. Both are written by hand; what they hold is small and
// fixed:
//
//   PDF 1.4  one page whose MediaBox is the picture's size at the settings'
//            resolution (Width * 72 / Dpi points), one content stream
//            (/FlateDecode) that maps the metafile's pixels onto it (y
//            downwards), in units of the largest number of pixels that
//            divides every rectangle's corners and extents (a module,
//            mostly); each colour set once a run of records of that colour,
//            each filled rectangle one "re" subpath and each filled region
//            one "re" a rectangle, filled together; a colour's alpha below
//            255 is an ExtGState with that fill alpha (ca). No dates or
//            identifiers: the same picture gives the same bytes.
//   EPS 3.0  PostScript level 2 with the same drawing, uncompressed (no
//            filter an older interpreter may lack): a BoundingBox in whole
//            points round the picture, the exact size in its
//            HiResBoundingBox, a procedure R (x y w h) that makes one
//            rectangle path and r (d w) one in the band of the one before,
//            d units after its end; each run of records of one colour
//            filled once. EPS has no transparency
//            (TPictureFormatInfo::HasAlpha is false).
//
// Colours are written as fractions of 255 with four decimals, which every
// reader turns back into the same 8-bit value. Of the settings, the writers
// use the resolution, or the side to fit (DrawnDpi, PictureSettings.h).

#include "render/drawing/Metafile.h"
#include "render/drawing/PictureSettings.h"
#include "render/files/ByteSink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

void WritePdf(TByteSink& Sink, const TMetafile& Metafile, const TPictureSettings& Settings = {});
void WritePdf(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings = {});

void WriteEps(TByteSink& Sink, const TMetafile& Metafile, const TPictureSettings& Settings = {});
void WriteEps(std::vector<std::uint8_t>& Out, const TMetafile& Metafile, const TPictureSettings& Settings = {});

// Pieces that the label sheet's PDF writer (SheetPdfWriter.h) shares.
// Their numbers are DecimalText's (render/files/DecimalText.h), whatever
// the locale.
//
// The content-stream operators that draw Metafile's records in its own
// units, y downwards, as WritePdf draws them; an alpha below 255 is named
// as the graphics state that PdfAlphaState defines.
std::string PdfDrawing(const TMetafile& Metafile);
// Data compressed for a /FlateDecode stream (zlib, best compression: the
// same data give the same bytes).
std::vector<std::uint8_t> PdfDeflated(std::string_view Data);
// The alphas Metafile's records are drawn with, in the order they first
// come, and 255 after them if no record has it.
std::vector<std::uint8_t> PdfAlphas(const TMetafile& Metafile);
// The entry of an ExtGState resource dictionary for Alpha: "/A128 << ... >> ".
std::string PdfAlphaState(std::uint8_t Alpha);
// The end of a PDF: the cross-reference table of objects 1 to
// Offsets.size() (object n at Offsets[n - 1]), which starts at byte XrefAt,
// and the trailer naming the catalog (Root) and the information (Info).
std::string PdfEnd(const std::vector<std::uint64_t>& Offsets, std::uint64_t XrefAt, std::uint32_t Root,
                   std::uint32_t Info);

}  // namespace korvane
