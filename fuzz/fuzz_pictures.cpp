// The picture writers: a symbol of a short text saved with a dot size, a
// corner thickness, a quiet zone and a format taken from the input, into a
// fresh folder. Every file written must read back as a well-formed picture
// of the right size, and nothing but the one file may be left in the folder.

#include "FuzzInput.h"

#include "render/writers/PictureFile.h"
#include "support/PictureReaders.h"

#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace korvane;

namespace {

// Pictures up to this side keep an input within milliseconds; the dot size
// is lowered to stay under it.
constexpr std::int64_t kLargestSide = 3000;

std::uint32_t ReadLE32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// The record chain of an enhanced metafile: header first, sizes that add up
// to the file, end-of-file record last, the header's bounds the picture's.
void CheckEmf(const std::vector<std::uint8_t>& file, std::int32_t width, std::int32_t height) {
  fuzz::Check(file.size() >= 108 && ReadLE32(file, 0) == 1, "EMF starts with its header");
  fuzz::Check(ReadLE32(file, 48) == file.size(), "EMF header gives the file size");
  fuzz::Check(ReadLE32(file, 16) == static_cast<std::uint32_t>(width - 1) &&
                  ReadLE32(file, 20) == static_cast<std::uint32_t>(height - 1),
              "EMF bounds are the picture");
  std::size_t at = 0;
  std::uint32_t type = 0;
  std::uint32_t records = 0;
  while (at < file.size()) {
    fuzz::Check(at + 8 <= file.size(), "EMF record header inside the file");
    type = ReadLE32(file, at);
    const std::uint32_t size = ReadLE32(file, at + 4);
    fuzz::Check(size >= 8 && size % 4 == 0 && at + size <= file.size(), "EMF record size");
    at += size;
    ++records;
  }
  fuzz::Check(type == 14, "EMF ends with EMR_EOF");
  fuzz::Check(ReadLE32(file, 52) == records, "EMF header counts the records");
}

void CheckSvg(const std::string& text, std::int32_t width, std::int32_t height) {
  const std::string size = "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
  fuzz::Check(text.find("<svg ") != std::string::npos && text.find(size) != std::string::npos, "SVG size");
  fuzz::Check(text.size() >= 7 && text.compare(text.size() - 7, 7, "</svg>\n") == 0, "SVG closes");
}

// A PDF's page or an EPS's bounding box is the picture at 96 pixels per
// inch (0.75 points a pixel), and the file is complete.
void CheckPrint(const std::string& text, std::int32_t width, std::int32_t height, bool pdf) {
  const auto points = [](std::int32_t pixels) {
    char number[32];
    std::snprintf(number, sizeof number, "%.4f", pixels * 0.75);
    std::string result = number;
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result;
  };
  const std::string box = (pdf ? "/MediaBox [0 0 " : "%%HiResBoundingBox: 0 0 ") + points(width) + " " + points(height);
  fuzz::Check(text.find(box) != std::string::npos, pdf ? "PDF page size" : "EPS bounding box");
  fuzz::Check(text.size() >= 6 && text.compare(text.size() - 6, 6, "%%EOF\n") == 0, pdf ? "PDF closes" : "EPS closes");
}

// The top-left pixel: dark only where a finder pattern reaches the corner.
void CheckCorner(const test::TGreyImage& image, std::int32_t width, std::int32_t height, bool dark, const char* what) {
  fuzz::Check(image.Width == width && image.Height == height, what);
  const int pixel = image.Pixels.at(0);
  fuzz::Check(dark ? pixel < 128 : pixel >= 128, "top-left pixel");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TInputReader in(data, size);
  const TPictureFormat format = kPictureFormats[in.Byte() % kPictureFormats.size()].Format;
  std::int32_t scale = 1 + in.Byte() % 100;
  const std::int32_t corner = in.Byte() % 101;
  const std::int32_t quietZone = in.Byte() % 101;
  const std::u16string text = in.Text(40);

  TQuillexQRCode symbol;
  symbol.Apply({.Data = text, .QuietZone = quietZone});
  while (scale > 1 && std::int64_t{symbol.Columns()} * scale + 2 * corner > kLargestSide) --scale;
  const std::int32_t width = symbol.Columns() * scale + 2 * corner;
  const std::int32_t height = symbol.Rows() * scale + 2 * corner;

  char pattern[] = "/tmp/korvane-fuzz-XXXXXX";
  fuzz::Check(::mkdtemp(pattern) != nullptr, "temporary folder");
  const fs::path folder = pattern;
  const fs::path target = folder / (std::string("picture.") + PictureFormatName(format));
  SaveSymbolToFile(symbol, target, TPictureSettings{.Scale = scale, .CornerThickness = corner});

  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    fuzz::Check(entry.path() == target, "only the picture is left in the folder");
    ++entries;
  }
  fuzz::Check(entries == 1, "the picture was written");

  const std::vector<std::uint8_t> file = test::ReadFileBytes(target);
  const bool darkCorner = corner == 0 && quietZone == 0;  // a finder pattern at (0, 0)
  switch (format) {
    case TPictureFormat::pfBmp: CheckCorner(test::ReadBmp(file), width, height, darkCorner, "BMP size"); break;
    case TPictureFormat::pfJpeg: CheckCorner(test::ReadJpeg(file), width, height, darkCorner, "JPEG size"); break;
    case TPictureFormat::pfPng: CheckCorner(test::ReadPng(file), width, height, darkCorner, "PNG size"); break;
    case TPictureFormat::pfEmf: CheckEmf(file, width, height); break;
    case TPictureFormat::pfSvg: CheckSvg(std::string(file.begin(), file.end()), width, height); break;
    case TPictureFormat::pfPdf: CheckPrint(std::string(file.begin(), file.end()), width, height, true); break;
    case TPictureFormat::pfEps: CheckPrint(std::string(file.begin(), file.end()), width, height, false); break;
  }
  fs::remove_all(folder);
  return 0;
}
