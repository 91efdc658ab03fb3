#pragma once

// PNG files through libpng. A monochrome picture in black and white is
// written as 1-bit greyscale (0 black, 1 white: the bitmap's own rows,
// unchanged); in other colours as a 1-bit palette of its foreground (0) and
// background (1), with their alphas (tRNS) when either is below 255. A
// colour picture is written as 8-bit RGB. Rows are handed to libpng one at a
// time, top to bottom, from one band of the picture at a time. The
// resolution is the picture's Dpi (pHYs, in pixels per metre).

#include "Bitmap.h"
#include "PictureSink.h"
#include "RasterPicture.h"

#include <cstdint>
#include <vector>

namespace korvane {

// Raises std::runtime_error with libpng's message when the library fails
// (an empty picture, no memory), and lets through whatever Sink or Picture
// raises.
void WritePng(TByteSink& Sink, const TRasterPicture& Picture);
// The file of Bitmap, appended to Out.
void WritePng(std::vector<std::uint8_t>& Out, const TBitmap& Bitmap);

}  // namespace korvane
