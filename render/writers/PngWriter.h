#pragma once

// PNG files, written over zlib. A monochrome picture in black and white is
// written as 1-bit greyscale (0 black, 1 white: the bitmap's own rows,
// unchanged); in other colours as a 1-bit palette of its foreground (0) and
// background (1), with their alphas (tRNS) when either is below 255. A
// colour picture is written as 8-bit RGB. The resolution is the picture's
// Dpi (pHYs, in pixels per metre).
//
// A picture of up to 1 MiB of rows is drawn whole and compressed in several
// ways (rows unfiltered, or a row equal to the one above as PNG's Up
// filter; zlib levels 6 and 9, its default and filtered strategies); the
// smallest is written as one IDAT chunk. A symbol at 4 pixels a module on
// whole nibbles with more than 16 KiB of rows is instead coded once by the
// writer itself (repeated rows and runs as matches, the rest literals),
// smaller than zlib's best there and far cheaper. A larger picture is drawn and
// compressed band by band as it is written, so memory stays a few hundred
// KiB whatever its size. The deflate state is kept for the thread's next
// picture.

#include "render/drawing/Bitmap.h"
#include "render/drawing/RasterPicture.h"
#include "render/files/ByteSink.h"

#include <cstdint>
#include <vector>

namespace korvane {

// Raises std::runtime_error for an empty picture (PNG has none) and
// std::bad_alloc when zlib finds no memory; lets through whatever Sink or
// Picture raises.
void WritePng(TByteSink& Sink, const TRasterPicture& Picture);
// The file of Bitmap, appended to Out.
void WritePng(std::vector<std::uint8_t>& Out, const TBitmap& Bitmap);

}  // namespace korvane
