#pragma once

// Windows bitmap files (BMP): a BITMAPFILEHEADER, a BITMAPINFOHEADER,
// uncompressed rows from the bottom up, each padded to 4 bytes.
//   pf1bit   1 bit a pixel, palette index 0 the picture's foreground
//            (black by default), 1 its background (white)
//   pf24bit  24 bits a pixel in the order blue, green, red, no palette
// The resolution is the picture's Dpi as pixels per metre. A bitmap has no
// alpha: the colours' alphas are not written.

#include "render/drawing/Bitmap.h"
#include "render/drawing/RasterPicture.h"
#include "render/files/ByteSink.h"

#include <cstdint>
#include <vector>

namespace korvane {

// Writes Picture, asking for its bands from the bottom up. Raises
// std::length_error for a picture whose file would reach 4 GiB.
void WriteBmp(TByteSink& Sink, const TRasterPicture& Picture);
// The file of Bitmap, appended to Out.
void WriteBmp(std::vector<std::uint8_t>& Out, const TBitmap& Bitmap);

}  // namespace korvane
