#pragma once

// JPEG files through libjpeg (library interface 62): jpeg_set_defaults,
// quality 90 with baseline tables forced, three components (RGB in, the
// library's YCbCr out), sequential, a JFIF file whose density is the
// picture's Dpi in dots per inch. Rows go to the compressor one at a time,
// top to bottom, each converted to 24 bits on the way (a monochrome one in
// the picture's foreground and background); a monochrome picture is never
// held in 24 bits whole. JPEG has no alpha: the colours' alphas are not
// written.

#include "render/drawing/Bitmap.h"
#include "render/drawing/RasterPicture.h"
#include "render/files/ByteSink.h"

#include <cstdint>
#include <vector>

namespace korvane {

inline constexpr int kJpegQuality = 90;

// Raises std::runtime_error with libjpeg's message when the library fails
// (a picture wider or taller than 65,500 pixels, an empty picture, no
// memory), and lets through whatever Sink or Picture raises.
void WriteJpeg(TByteSink& Sink, const TRasterPicture& Picture);
// The file of Bitmap, appended to Out.
void WriteJpeg(std::vector<std::uint8_t>& Out, const TBitmap& Bitmap);

}  // namespace korvane
