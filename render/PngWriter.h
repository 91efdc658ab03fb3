#pragma once

// PNG files through libpng. A monochrome picture is written as 1-bit
// greyscale (0 black, 1 white: the bitmap's own rows, unchanged), a colour
// picture as 8-bit RGB. Rows are handed to libpng one at a time, top to
// bottom, from one band of the picture at a time. The resolution is given
// as 96 pixels per inch (pHYs).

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
