#include "CraftedPictures.h"

#include <zlib.h>

#include <stdexcept>

namespace korvane::test {

namespace {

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
  Put16(Out, static_cast<unsigned>(Body.size() + 2));
  Out.insert(Out.end(), Body.begin(), Body.end());
}

void PngChunk(std::vector<std::uint8_t>& Out, const char* Type, const std::vector<std::uint8_t>& Data) {
  Put32(Out, static_cast<std::uint32_t>(Data.size()));
  std::vector<std::uint8_t> typed(Type, Type + 4);
  typed.insert(typed.end(), Data.begin(), Data.end());
  Out.insert(Out.end(), typed.begin(), typed.end());
  Put32(Out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::vector<std::uint8_t> ProgressiveJpeg(int Width, int Height, int Components, int ExtraScans) {
  std::vector<std::uint8_t> out = {0xFF, 0xD8};
  std::vector<std::uint8_t> table(65, 1);
  table[0] = 0;  // 8-bit table 0
  Segment(out, 0xDB, table);
  std::vector<std::uint8_t> frame = {8};
  Put16(frame, static_cast<unsigned>(Height));
  Put16(frame, static_cast<unsigned>(Width));
  frame.push_back(static_cast<std::uint8_t>(Components));
  for (int i = 0; i < Components; ++i) frame.insert(frame.end(), {static_cast<std::uint8_t>(i + 1), 0x11, 0});
  Segment(out, 0xC2, frame);  // SOF2: progressive
  // DC and AC table 0: one code of one bit, for 0 (a DC difference of 0, an
  // end of band).
  for (const std::uint8_t tableClass : {0x00, 0x10}) {
    std::vector<std::uint8_t> huffman = {tableClass, 1};
    huffman.resize(17, 0);
    huffman.push_back(0);
    Segment(out, 0xC4, huffman);
  }
  std::vector<std::uint8_t> dcScan = {static_cast<std::uint8_t>(Components)};
  for (int i = 0; i < Components; ++i) dcScan.insert(dcScan.end(), {static_cast<std::uint8_t>(i + 1), 0x00});
  dcScan.insert(dcScan.end(), {0, 0, 0});
  Segment(out, 0xDA, dcScan);
  out.insert(out.end(), 8, 0);
  for (int i = 0; i < ExtraScans; ++i) {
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
  rows.resize(rows.size() + ExtraBytes, 0);
  std::vector<std::uint8_t> compressed(compressBound(static_cast<uLong>(rows.size())));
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
  std::vector<std::uint8_t> file(54, 0);
  const auto put = [&file](std::size_t At, std::uint32_t Value) {
    for (int i = 0; i < 4; ++i) file[At + i] = static_cast<std::uint8_t>(Value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, 54);           // file size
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
