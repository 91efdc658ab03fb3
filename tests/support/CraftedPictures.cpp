/*
 * Builds PNG, JPEG and BMP files in memory as byte vectors. PngOfKind lets libpng encode a given
 * picture, while the other builders put their files together byte by byte, so that the headers can
 * promise something the data does not match. Put16 and Put32 write the big-endian numbers of JPEG
 * and PNG, and Segment and PngChunk wrap a finished body with its length, so a body must be
 * complete before it is passed on. The BMP builder has its own little-endian writer.
 */
#include "CraftedPictures.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <stdexcept>

namespace korvane::test {

namespace {

// High byte first: 0x1234 becomes 12 34. Bits above the low 16 are dropped, so larger values do
// not survive.
void Put16(std::vector<std::uint8_t>& Out, unsigned Value) {
  Out.push_back(static_cast<std::uint8_t>(Value >> 8));
  Out.push_back(static_cast<std::uint8_t>(Value));
}

void Put32(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
  Put16(Out, Value >> 16);
  Put16(Out, Value & 0xFFFF);
}

// A JPEG marker segment: FF, the marker, the length, the body.
void Segment(std::vector<std::uint8_t>& Out, std::uint8_t Marker, const std::vector<std::uint8_t>& Body) {
  Out.push_back(0xFF);
  Out.push_back(Marker);
  // The length counts its own two bytes but not FF and the marker: a body of 65 bytes is written
  // as 67. A body may therefore have at most 65533 bytes.
  Put16(Out, static_cast<unsigned>(Body.size() + 2));
  Out.insert(Out.end(), Body.begin(), Body.end());
}

// The length covers Data alone, but the checksum covers the type as well, which is why the two are
// joined before crc32 runs. Type must point to at least four characters.
void PngChunk(std::vector<std::uint8_t>& Out, const char* Type, const std::vector<std::uint8_t>& Data) {
  Put32(Out, static_cast<std::uint32_t>(Data.size()));
  std::vector<std::uint8_t> typed(Type, Type + 4);
  typed.insert(typed.end(), Data.begin(), Data.end());
  Out.insert(Out.end(), typed.begin(), typed.end());
  Put32(Out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::vector<std::uint8_t> PngOfKind(const TGreyImage& Picture, int ColourType, int BitDepth, bool Interlaced) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Rows of the kind asked for, made first: nothing with a destructor is
  // made after setjmp.
  const int channels = ColourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : ColourType == PNG_COLOR_TYPE_RGB     ? 3
                       : ColourType == PNG_COLOR_TYPE_GA      ? 2
                                                              : 1;
  // Rounded up to whole bytes: 33 pixels of one bit take (33 + 7) / 8 = 5. The cast comes first so
  // that the product is not computed in int.
  const std::size_t rowBytes = (static_cast<std::size_t>(Picture.Width) * channels * BitDepth + 7) / 8;
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(Picture.Height), std::vector<png_byte>(rowBytes));
  for (int y = 0; y < Picture.Height; ++y) {
    for (int x = 0; x < Picture.Width; ++x) {
      const std::uint8_t grey = Picture.Pixels[static_cast<std::size_t>(y) * Picture.Width + x];
      png_byte* row = rows[static_cast<std::size_t>(y)].data();
      if (BitDepth < 8) {  // grey or palette index: 0 black, all ones white
        const int bit = x * BitDepth;
        // Palette images store index 1 for white whatever the depth, while grey needs the largest
        // value: at 4 bits that is 1 against 15.
        const int value = ColourType == PNG_COLOR_TYPE_PALETTE ? (grey != 0) : (grey != 0) * ((1 << BitDepth) - 1);
        // The leftmost pixel takes the highest bits. At 2 bits, x = 1 gives bit = 2 and a shift of
        // 8 - 2 - 2 = 4, so white sets 0x30. OR is enough because the rows start as zeros.
        row[bit / 8] |= static_cast<png_byte>(value << (8 - BitDepth - bit % 8));
        continue;
      }
      for (int c = 0; c < channels; ++c) {
        const bool alpha = c == channels - 1 && (channels == 2 || channels == 4);
        const std::uint8_t value = ColourType == PNG_COLOR_TYPE_PALETTE ? (grey != 0) : alpha ? 0xFF : grey;
        // At 16 bits the same byte is written twice, so 0xFF becomes 0xFFFF and byte order makes
        // no difference.
        for (int b = 0; b < BitDepth / 8; ++b) row[(x * channels + c) * (BitDepth / 8) + b] = value;
      }
    }
  }
  // Points into the rows, which must not be resized or freed before png_write_image has run.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  const png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
  // A libpng error after this point jumps back here with a nonzero result. png and info are not
  // reassigned after setjmp, so both are still valid for the clean-up, and the C++ exception
  // starts in this frame instead of crossing libpng.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng: cannot write the test picture");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp Png, png_bytep Data, png_size_t Length) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(Png));
        bytes->insert(bytes->end(), Data, Data + Length);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(Picture.Width), static_cast<png_uint_32>(Picture.Height), BitDepth,
               ColourType, Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The palette has to be set before png_write_info, which writes the chunks that precede the
  // pixels.
  if (ColourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 2);
  png_write_info(png, info);
  // Takes all rows at once and makes the Adam7 passes itself, so interlaced pictures need no loop
  // here.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Width and Height only reach the frame header, so the file's length does not grow with them. The
// tables come before the scans that use them.
std::vector<std::uint8_t> ProgressiveJpeg(int Width, int Height, int Components, int ExtraScans) {
  std::vector<std::uint8_t> out = {0xFF, 0xD8};
  // One byte for precision and table number, then 64 divisors of 1.
  std::vector<std::uint8_t> table(65, 1);
  table[0] = 0;  // 8-bit table 0
  Segment(out, 0xDB, table);
  std::vector<std::uint8_t> frame = {8};
  // JPEG stores the height before the width.
  Put16(frame, static_cast<unsigned>(Height));
  Put16(frame, static_cast<unsigned>(Width));
  frame.push_back(static_cast<std::uint8_t>(Components));
  // Component numbers start at 1; 0x11 means no subsampling, and the last byte picks quantisation
  // table 0.
  for (int i = 0; i < Components; ++i) frame.insert(frame.end(), {static_cast<std::uint8_t>(i + 1), 0x11, 0});
  Segment(out, 0xC2, frame);  // SOF2: progressive
  // DC and AC table 0: one code of one bit, for 0 (a DC difference of 0, an
  // end of band).
  for (const std::uint8_t tableClass : {0x00, 0x10}) {
    std::vector<std::uint8_t> huffman = {tableClass, 1};
    // The class byte and 16 counts, one for each code length from 1 to 16 bits; only the one-bit
    // count is set. The symbol follows.
    huffman.resize(17, 0);
    huffman.push_back(0);
    Segment(out, 0xC4, huffman);
  }
  std::vector<std::uint8_t> dcScan = {static_cast<std::uint8_t>(Components)};
  for (int i = 0; i < Components; ++i) dcScan.insert(dcScan.end(), {static_cast<std::uint8_t>(i + 1), 0x00});
  // First coefficient 0, last coefficient 0, no successive approximation: a DC scan, which in a
  // progressive file may not carry AC coefficients.
  dcScan.insert(dcScan.end(), {0, 0, 0});
  Segment(out, 0xDA, dcScan);
  // 64 zero bits are 64 codes, enough for a grey picture of 64 x 64 pixels. Larger ones run out of
  // data before the last block.
  out.insert(out.end(), 8, 0);
  for (int i = 0; i < ExtraScans; ++i) {
    // Component 1, coefficients 1 to 63. With its data byte each extra scan adds 11 bytes to the
    // file, yet asks the decoder for another pass over the component.
    Segment(out, 0xDA, {1, 1, 0x00, 1, 63, 0});
    out.push_back(0);
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

std::vector<std::uint8_t> PngWithEndlessData(int Width, int Height, std::size_t ExtraBytes) {
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < Height; ++y) {
    rows.push_back(0);  // no filter
    rows.insert(rows.end(), static_cast<std::size_t>(Width), 0xFF);
  }
  // The extra zeros belong to the same zlib stream as the rows, so a reader meets them only by
  // inflating beyond the last row.
  rows.resize(rows.size() + ExtraBytes, 0);
  std::vector<std::uint8_t> compressed(compressBound(static_cast<uLong>(rows.size())));
  // Capacity on the way in, bytes used on the way out; the buffer is cut to that length
  // afterwards.
  uLongf size = static_cast<uLongf>(compressed.size());
  if (compress2(compressed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK) {
    throw std::runtime_error("zlib: cannot compress");
  }
  compressed.resize(size);
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32(header, static_cast<std::uint32_t>(Width));
  Put32(header, static_cast<std::uint32_t>(Height));
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, not interlaced
  PngChunk(out, "IHDR", header);
  PngChunk(out, "IDAT", compressed);
  PngChunk(out, "IEND", {});
  return out;
}

std::vector<std::uint8_t> BmpWithWrappingHeaderSize() {
  // 14 bytes of file header and 40 of picture header. Fields not set below stay zero.
  std::vector<std::uint8_t> file(54, 0);
  const auto put = [&file](std::size_t At, std::uint32_t Value) {
    // Low byte first, as BMP wants: 54 becomes 36 00 00 00.
    for (int i = 0; i < 4; ++i) file[At + i] = static_cast<std::uint8_t>(Value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, 54);           // file size
  // Equal to the file's length, so the pixels would start just where the file ends.
  put(10, 54);          // the pixels' offset
  put(14, 0xFFFFFFF2);  // the header's size
  put(18, 1);           // width
  put(22, 1);           // height
  file[26] = 1;         // planes
  file[28] = 32;        // bits a pixel
  put(30, 3);           // bit fields
  return file;
}

}  // namespace korvane::test
