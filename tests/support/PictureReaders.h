#pragma once

// Test support for the picture tests: reading the files back into grey
// pictures for zbar (BMP and PNG through the programs' own readers,
// readback/PictureReader.h; JPEG here, with the facts of its header),
// running the outside converters, and a scratch folder.

#include "support/ZbarDecode.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane::test {

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& Path);
void WriteFileBytes(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes);
std::string ReadFileText(const std::filesystem::path& Path);

// A BMP as korvane::ReadBmp reads it. Raises std::runtime_error on anything
// else or on a file cut short.
TGreyImage ReadBmp(const std::vector<std::uint8_t>& File);

struct TJpegFacts {
  int Components = 0;
  bool Jfif = false;
  bool Progressive = false;
  bool Baseline = false;  // a SOF0 frame
  int DensityUnit = 0;    // JFIF: 1 dots per inch
  int XDensity = 0;
  int YDensity = 0;
};
// Decodes to grey; raises std::runtime_error with libjpeg's message.
TGreyImage ReadJpeg(const std::vector<std::uint8_t>& File, TJpegFacts* Facts = nullptr);

struct TPngFacts {
  int BitDepth = 0;
  int ColorType = 0;  // PNG_COLOR_TYPE_*
};
// Four samples a pixel: red, green, blue, alpha; or three (RGB).
struct TRgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;
};
// Decodes to 8-bit RGBA; raises std::runtime_error with libpng's message.
TRgbaImage ReadPngRgba(const std::vector<std::uint8_t>& File);
// Decodes to 8-bit RGB; raises std::runtime_error with libjpeg's message.
TRgbaImage ReadJpegRgb(const std::vector<std::uint8_t>& File);

// Decodes to 8-bit grey, transparency over white; raises std::runtime_error
// with libpng's message.
TGreyImage ReadPng(const std::vector<std::uint8_t>& File, TPngFacts* Facts = nullptr);

// Draws a picture file with real outside readers and gives it in grey:
// an EMF through emf2svg-conv and then rsvg-convert (emf2svg takes the size
// from the inclusive bounds, one pixel short, so the SVG is given Width x
// Height first), an SVG through rsvg-convert. The intermediate files go
// beside the input. Raises std::runtime_error when a program fails. Zoom
// draws the SVG that many times its size (rsvg-convert's --zoom).
TGreyImage RenderEmf(const std::filesystem::path& Emf, int Width, int Height);
TGreyImage RenderSvg(const std::filesystem::path& Svg, double Zoom = 1.0);
// The SVG as rsvg-convert draws it, in RGBA: what it leaves transparent
// see-through.
TRgbaImage RenderSvgRgba(const std::filesystem::path& Svg, double Zoom = 1.0);

// Draws a PDF's first page through poppler's pdftoppm, and an EPS through
// Ghostscript (its bounding box as the page), at Dpi pixels per inch, in
// RGB on white; with Alpha a PDF through Ghostscript's pngalpha device
// instead, giving RGBA with what the page leaves unpainted or transparent
// see-through. Raises std::runtime_error when a program fails.
TRgbaImage RenderPdf(const std::filesystem::path& Pdf, int Dpi, bool Alpha = false);
// Page Page (from 1) of a PDF through pdftoppm, as RenderPdf draws the first.
TRgbaImage RenderPdfPage(const std::filesystem::path& Pdf, int Dpi, int Page);
TRgbaImage RenderEps(const std::filesystem::path& Eps, int Dpi);
// An RGB or RGBA picture in grey (its first channel), for zbar.
TGreyImage GreyOf(const TRgbaImage& Image);

// A new empty folder under the system's temporary folder, removed with all
// it holds when the object goes.
class TScratchFolder final {
public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }
  // The names of the entries, sorted.
  std::vector<std::string> Entries() const;

private:
  std::filesystem::path FPath;
};

}  // namespace korvane::test
