/*
 * Turns picture files into pixel arrays that tests can compare. BMP and grey PNG go to the
 * project's own readers, JPEG and RGBA PNG to libjpeg and libpng. Vector formats are first drawn
 * to a PNG by an outside program and then read back; EMF is converted to SVG on the way. The drawn
 * files are put beside the input under a longer name, so the input must lie in a writable folder,
 * such as a TScratchFolder, which is deleted with its contents at the end. Failures in decoding or
 * drawing are raised as std::runtime_error.
 */
#include "PictureReaders.h"

#include "Process.h"

#include "readback/PictureReader.h"
#include "render/files/DecimalText.h"

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace korvane::test {

namespace {

// libjpeg's state for one decoding; its failures longjmp back to Decode.
struct TJpegReader {
  jpeg_decompress_struct Info{};
  jpeg_error_mgr Errors{};
  std::jmp_buf Jump{};
  // Kept in the reader rather than in a local, so that the text is still there after the longjmp.
  char Message[JMSG_LENGTH_MAX]{};
  // When Rgb is set, Pixels holds three samples a pixel despite the type; ReadJpegRgb moves them
  // into a TRgbaImage.
  TGreyImage Image;
  TJpegFacts Facts;
  bool Rgb = false;  // three samples a pixel instead of grey
};

// libjpeg does not expect error_exit to return, so this must jump. The message is formatted first,
// while the error state is at hand.
[[noreturn]] void JpegErrorExit(j_common_ptr Info) {
  auto* reader = static_cast<TJpegReader*>(Info->client_data);
  (*Info->err->format_message)(Info, reader->Message);
  std::longjmp(reader->Jump, 1);
}

// Returns false after a libjpeg error. The image and the facts live in Reader, so no local with a
// destructor is skipped by the jump. The caller must destroy Reader.Info whichever way this ends.
bool DecodeJpeg(TJpegReader& Reader, const std::vector<std::uint8_t>& File) {
  // Has to come before the libjpeg calls, since JpegErrorExit jumps to this point.
  if (setjmp(Reader.Jump)) return false;
  Reader.Info.err = jpeg_std_error(&Reader.Errors);
  Reader.Errors.error_exit = JpegErrorExit;
  jpeg_create_decompress(&Reader.Info);
  // The route by which JpegErrorExit gets from libjpeg's structure back to this reader and its
  // jump buffer.
  Reader.Info.client_data = &Reader;
  // libjpeg reads straight from File's memory, so File must stay unchanged until decoding ends.
  jpeg_mem_src(&Reader.Info, File.data(), static_cast<unsigned long>(File.size()));
  jpeg_read_header(&Reader.Info, TRUE);
  Reader.Facts.Components = Reader.Info.num_components;
  Reader.Facts.Jfif = Reader.Info.saw_JFIF_marker != 0;
  Reader.Facts.Progressive = Reader.Info.progressive_mode != 0;
  Reader.Facts.DensityUnit = Reader.Info.density_unit;
  Reader.Facts.XDensity = Reader.Info.X_density;
  Reader.Facts.YDensity = Reader.Info.Y_density;
  // jpeg_read_header chooses a default output colour space and jpeg_start_decompress fixes it, so
  // the choice has to be made between the two.
  Reader.Info.out_color_space = Reader.Rgb ? JCS_RGB : JCS_GRAYSCALE;
  const std::size_t samples = Reader.Rgb ? 3 : 1;
  jpeg_start_decompress(&Reader.Info);
  Reader.Image.Width = static_cast<int>(Reader.Info.output_width);
  Reader.Image.Height = static_cast<int>(Reader.Info.output_height);
  // samples is a std::size_t and stands first, which keeps the product out of int: 109 x 109 in
  // colour gives 35643 bytes.
  Reader.Image.Pixels.resize(samples * Reader.Image.Width * Reader.Image.Height);
  while (Reader.Info.output_scanline < Reader.Info.output_height) {
    // jpeg_read_scanlines advances output_scanline, so the pointer is worked out anew for each row
    // and the loop ends by itself.
    JSAMPROW row = Reader.Image.Pixels.data() + samples * Reader.Info.output_scanline * Reader.Image.Width;
    jpeg_read_scanlines(&Reader.Info, &row, 1);
  }
  jpeg_finish_decompress(&Reader.Info);
  return true;
}

// Whether the first frame header is SOF0 (baseline sequential).
bool FirstFrameIsBaseline(const std::vector<std::uint8_t>& File) {
  // Skips the two bytes of the start-of-image marker, which has no length.
  std::size_t at = 2;
  while (at + 4 <= File.size() && File[at] == 0xFF) {
    const std::uint8_t marker = File[at + 1];
    // C4, C8 and CC lie in the same range but are not frame headers; C4, for one, defines Huffman
    // tables and often stands before the scan.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      return marker == 0xC0;
    }
    // The stored length includes its own two bytes but not the marker's: a length of 67 moves on
    // by 69.
    at += 2 + (std::size_t{File[at + 2]} << 8 | File[at + 3]);
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + Path.string());
  // Stream buffer iterators copy raw bytes; formatted input would skip white space.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Path.string());
}

std::string ReadFileText(const std::filesystem::path& Path) {
  const auto bytes = ReadFileBytes(Path);
  return std::string(bytes.begin(), bytes.end());
}

// The qualification matters: without it the function would call itself.
TGreyImage ReadBmp(const std::vector<std::uint8_t>& File) { return korvane::ReadBmp(File); }

TGreyImage ReadJpeg(const std::vector<std::uint8_t>& File, TJpegFacts* Facts) {
  auto reader = std::make_unique<TJpegReader>();
  const bool ok = DecodeJpeg(*reader, File);
  // Runs before the result is looked at, so libjpeg's memory is released on failure too. Message
  // belongs to the reader and can still be used.
  jpeg_destroy_decompress(&reader->Info);
  if (!ok) throw std::runtime_error(std::string("libjpeg: ") + reader->Message);
  // Worked out from the bytes, and only once libjpeg has accepted the file.
  reader->Facts.Baseline = FirstFrameIsBaseline(File);
  if (Facts != nullptr) *Facts = reader->Facts;
  return std::move(reader->Image);
}

TRgbaImage ReadJpegRgb(const std::vector<std::uint8_t>& File) {
  auto reader = std::make_unique<TJpegReader>();
  // Must be set before decoding, which sizes the rows by it.
  reader->Rgb = true;
  const bool ok = DecodeJpeg(*reader, File);
  jpeg_destroy_decompress(&reader->Info);
  if (!ok) throw std::runtime_error(std::string("libjpeg: ") + reader->Message);
  // Three samples a pixel, without alpha, unlike the images from ReadPngRgba. GreyOf accepts both.
  return TRgbaImage{reader->Image.Width, reader->Image.Height, std::move(reader->Image.Pixels)};
}

// Decodes File to Format's pixels (libpng's simplified interface); raises
// std::runtime_error with libpng's message.
template <class TImage>
TImage ReadPngAs(const std::vector<std::uint8_t>& File, png_uint_32 Format) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, File.data(), File.size())) {
    throw std::runtime_error(std::string("libpng: ") + png.message);
  }
  // PNG_IMAGE_SIZE below depends on the format, so it is set before the buffer is sized: 10 x 10
  // pixels of RGBA need 400 bytes.
  png.format = Format;
  TImage image;
  image.Width = static_cast<int>(png.width);
  image.Height = static_cast<int>(png.height);
  image.Pixels.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows packed without gaps.
  if (!png_image_finish_read(&png, nullptr, image.Pixels.data(), 0, nullptr)) {
    // Copied before png_image_free, since the text is part of the image structure.
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("libpng: " + message);
  }
  return image;
}

TRgbaImage ReadPngRgba(const std::vector<std::uint8_t>& File) { return ReadPngAs<TRgbaImage>(File, PNG_FORMAT_RGBA); }

TGreyImage ReadPng(const std::vector<std::uint8_t>& File, TPngFacts* Facts) {
  // 8 bytes of signature and 25 of the IHDR chunk, so bytes 24 and 25 exist when the facts are
  // read. The facts are filled in before decoding and stay set even if that fails.
  if (File.size() < 33) throw std::runtime_error("not a PNG file");
  if (Facts != nullptr) {
    Facts->BitDepth = File[24];  // IHDR follows the 8-byte signature
    Facts->ColorType = File[25];
  }
  return korvane::ReadPng(File);
}

TGreyImage RenderEmf(const std::filesystem::path& Emf, int Width, int Height) {
  std::filesystem::path svgPath = Emf;
  svgPath += ".svg";
  if (RunProgram({"emf2svg-conv", "-i", Emf.string(), "-o", svgPath.string()}) != 0) {
    throw std::runtime_error("emf2svg-conv failed on " + Emf.string());
  }
  const std::string size = "width=\"" + std::to_string(Width) + "\" height=\"" + std::to_string(Height) + "\"";
  // Only the first width and height pair is replaced, so later elements with the same attributes
  // keep their sizes. For 109 x 109 it becomes width="109" height="109". Without a match the text
  // stays as it was.
  const std::string svg = std::regex_replace(ReadFileText(svgPath), std::regex("width=\"[0-9.]+\" height=\"[0-9.]+\""),
                                             size, std::regex_constants::format_first_only);
  WriteFileBytes(svgPath, std::vector<std::uint8_t>(svg.begin(), svg.end()));
  return RenderSvg(svgPath);
}

namespace {

// The PNG rsvg-convert draws of Svg, beside it. The zoom is written with a
// point whatever the locale the test runs in.
std::filesystem::path DrawSvg(const std::filesystem::path& Svg, double Zoom) {
  // The suffix is added, not exchanged: a.svg gives a.svg.png. Drawing the same file again
  // overwrites the earlier picture.
  std::filesystem::path pngPath = Svg;
  pngPath += ".png";
  if (RunProgram({"rsvg-convert", "--zoom=" + DecimalText(Zoom, 6), Svg.string(), "-o", pngPath.string()}) != 0) {
    throw std::runtime_error("rsvg-convert failed on " + Svg.string());
  }
  return pngPath;
}

}  // namespace

TGreyImage RenderSvg(const std::filesystem::path& Svg, double Zoom) {
  return ReadPng(ReadFileBytes(DrawSvg(Svg, Zoom)));
}

TRgbaImage RenderSvgRgba(const std::filesystem::path& Svg, double Zoom) {
  return ReadPngRgba(ReadFileBytes(DrawSvg(Svg, Zoom)));
}

TRgbaImage RenderPdf(const std::filesystem::path& Pdf, int Dpi, bool Alpha) {
  std::filesystem::path pngPath = Pdf;
  pngPath += ".png";
  const std::string resolution = std::to_string(Dpi);
  // Ghostscript's pngalpha device keeps transparency, while pdftoppm paints on paper. pdftoppm
  // adds ".png" to the name itself, so those four characters are cut off and both branches end at
  // pngPath.
  const int status = Alpha ? RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pngalpha",
                                         "-r" + resolution, "-sOutputFile=" + pngPath.string(), Pdf.string()})
                           : RunProgram({"pdftoppm", "-r", resolution, "-png", "-singlefile", Pdf.string(),
                                         pngPath.string().substr(0, pngPath.string().size() - 4)});
  if (status != 0) throw std::runtime_error("cannot draw " + Pdf.string());
  return ReadPngRgba(ReadFileBytes(pngPath));
}

TRgbaImage RenderPdfPage(const std::filesystem::path& Pdf, int Dpi, int Page) {
  const std::string page = std::to_string(Page);
  // The page number is part of the name, so pages of one document do not overwrite each other:
  // page 2 of a.pdf becomes a.pdf-2.png.
  const std::string stem = Pdf.string() + "-" + page;
  if (RunProgram({"pdftoppm", "-r", std::to_string(Dpi), "-f", page, "-l", page, "-png", "-singlefile", Pdf.string(),
                  stem}) != 0) {
    throw std::runtime_error("cannot draw page " + page + " of " + Pdf.string());
  }
  return ReadPngRgba(ReadFileBytes(stem + ".png"));
}

TRgbaImage RenderEps(const std::filesystem::path& Eps, int Dpi) {
  std::filesystem::path pngPath = Eps;
  pngPath += ".png";
  // EPSCrop trims the page to the file's bounding box. png16m has no alpha channel, so the pixels
  // read back are opaque.
  if (RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m",
                  "-r" + std::to_string(Dpi), "-sOutputFile=" + pngPath.string(), Eps.string()}) != 0) {
    throw std::runtime_error("Ghostscript failed on " + Eps.string());
  }
  return ReadPngRgba(ReadFileBytes(pngPath));
}

// Takes the first sample of each pixel, red, which equals the grey value only where the channels
// agree; alpha is ignored.
TGreyImage GreyOf(const TRgbaImage& Image) {
  TGreyImage grey;
  grey.Width = Image.Width;
  grey.Height = Image.Height;
  const std::size_t pixels = static_cast<std::size_t>(Image.Width) * static_cast<std::size_t>(Image.Height);
  // Worked out from the data, because JPEG images have 3 samples a pixel and PNG ones 4: 30000
  // bytes for 100 x 100 pixels give 3. The fixed value avoids dividing by zero for an empty
  // picture.
  const std::size_t channels = pixels == 0 ? 4 : Image.Pixels.size() / pixels;
  for (std::size_t i = 0; i < pixels; ++i) grey.Pixels.push_back(Image.Pixels[i * channels]);
  return grey;
}

TScratchFolder::TScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-render-XXXXXX").string();
  // mkdtemp creates the folder and writes its name over the X's, so it needs a modifiable string,
  // and FPath can only be set afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

TScratchFolder::~TScratchFolder() {
  namespace fs = std::filesystem;
  // The calls below report into this instead of throwing, as an exception leaving a destructor
  // would end the program.
  std::error_code ignored;
  // Folders a test made read-only must be writable again to be emptied.
  for (auto it = fs::recursive_directory_iterator(FPath, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // Done while the iterator stands on the folder, before increment steps into it; afterwards
    // would be too late to list its contents.
    if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(FPath, ignored);
}

std::vector<std::string> TScratchFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FPath))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so sorting lets tests compare against a fixed list. Folders
  // are listed by name but not entered.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace korvane::test
