/*
 * Streams a picture to a sink as one block of headers and then its rows, keeping one band and one
 * padded row at hand instead of the whole image. The sizes are worked out first, because the
 * headers carry them and go out before the pixels. The bitmap overload wraps its bitmap as a
 * picture and takes the same path into a vector.
 */
#include "BmpWriter.h"

#include "LittleEndian.h"

#include "render/files/SaveError.h"

#include <algorithm>
#include <stdexcept>

namespace korvane {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
}  // namespace

void WriteBmp(TByteSink& Sink, const TRasterPicture& Picture) {
  const bool mono = Picture.PixelFormat == TPixelFormat::pf1bit;
  const std::uint16_t bitCount = mono ? 1 : 24;
  const std::uint32_t paletteSize = mono ? 2 * 4 : 0;
  // Rounds the row's bits up to whole 32-bit words, in 64 bits so that a large picture reaches the
  // size check unwrapped. A 24-bit row 10 pixels wide has 240 bits: (240 + 31) / 32 gives 8 words,
  // so 32 bytes, the last 2 of them padding.
  const std::uint64_t stride = (std::uint64_t(Picture.Width) * bitCount + 31) / 32 * 4;
  const std::uint64_t imageSize = stride * std::uint64_t(Picture.Height);
  const std::uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + paletteSize + imageSize;
  // The size fields of the headers hold 32 bits. Checking before the first Write leaves the sink
  // untouched when the picture is refused.
  if (fileSize > 0xFFFFFFFFu) {
    throw ESaveError(TSaveErrorKind::TooLarge, "A picture of " + std::to_string(Picture.Width) + " x " +
                                                   std::to_string(Picture.Height) +
                                                   " pixels is too large for a BMP file")
        .WithFormat("bmp");
  }

  std::vector<std::uint8_t> header;
  // BITMAPFILEHEADER
  header.push_back('B');
  header.push_back('M');
  PutLE32(header, static_cast<std::uint32_t>(fileSize));             // bfSize
  PutLE16(header, 0);                                                // bfReserved1
  PutLE16(header, 0);                                                // bfReserved2
  PutLE32(header, kFileHeaderSize + kInfoHeaderSize + paletteSize);  // bfOffBits
  // BITMAPINFOHEADER
  PutLE32(header, kInfoHeaderSize);                        // biSize
  PutLE32(header, Picture.Width);                          // biWidth
  PutLE32(header, Picture.Height);                         // biHeight: positive, rows bottom-up
  PutLE16(header, 1);                                      // biPlanes
  PutLE16(header, bitCount);                               // biBitCount
  PutLE32(header, std::uint32_t{0});                       // biCompression: BI_RGB
  PutLE32(header, static_cast<std::uint32_t>(imageSize));  // biSizeImage
  PutLE32(header, PixelsPerMetre(Picture.Dpi));            // biXPelsPerMeter
  PutLE32(header, PixelsPerMetre(Picture.Dpi));            // biYPelsPerMeter
  PutLE32(header, std::uint32_t{mono ? 2u : 0u});          // biClrUsed
  PutLE32(header, std::uint32_t{0});                       // biClrImportant: all
  if (mono) {
    // RGBQUAD entries: blue, green, red, reserved.
    for (const TColor& c : {Picture.Foreground, Picture.Background}) {  // 0: black, 1: white
      header.insert(header.end(), {c.Blue, c.Green, c.Red, 0x00});
    }
  }
  Sink.Write(header);
  if (Picture.Width <= 0 || Picture.Height <= 0) return;

  // Zeroed once for all rows: the colour loop sets only the first Width * 3 bytes, so the padding
  // stays zero.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
  TBitmap band;
  const std::int32_t bandRows = BandRowCount(Picture);
  for (std::int32_t end = Picture.Height; end > 0; end -= bandRows) {
    // The lowest band goes first and the topmost takes what is left: 10 rows in bands of 4 are
    // drawn as 6-9, 2-5 and 0-1. bandRows must be above zero, or the loop would not end.
    const std::int32_t first = std::max(end - bandRows, 0);
    Picture.DrawBand(band, first, end - first);
    for (std::int32_t y = end - first - 1; y >= 0; --y) {
      const std::uint8_t* line = band.ScanLine(y);
      if (mono) {
        std::copy(line, line + band.RowBytes(), row.begin());
      } else {
        for (std::int32_t x = 0; x < Picture.Width; ++x) {
          const std::uint8_t* rgb = line + static_cast<std::size_t>(x) * 3;
          row[static_cast<std::size_t>(x) * 3 + 0] = rgb[2];
          row[static_cast<std::size_t>(x) * 3 + 1] = rgb[1];
          row[static_cast<std::size_t>(x) * 3 + 2] = rgb[0];
        }
      }
      Sink.Write(row);
    }
  }
}

void WriteBmp(std::vector<std::uint8_t>& Out, const TBitmap& Bitmap) {
  TVectorSink sink(Out);
  WriteBmp(sink, PictureOfBitmap(Bitmap));
}

}  // namespace korvane
