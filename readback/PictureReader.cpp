#include "PictureReader.h"

#include "render/files/SharedLibrary.h"
#include "render/writers/JpegLibrary.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <system_error>

namespace korvane {

namespace {

std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
std::int32_t I32(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }

bool TooLarge(std::int64_t Width, std::int64_t Height) { return Width * Height > kMaxReadPixels; }

std::string TooLargeMessage(std::int64_t Width, std::int64_t Height) {
  return "the picture is too large to read (" + std::to_string(Width) + " x " + std::to_string(Height) +
         " pixels; at most " + std::to_string(kMaxReadPixels) + ")";
}

TGreyImage NewImage(std::int64_t Width, std::int64_t Height) {
  if (Width <= 0 || Height <= 0) throw EPictureReadError("the picture has no pixels");
  if (TooLarge(Width, Height)) throw EPictureReadError(TooLargeMessage(Width, Height));
  TGreyImage image;
  image.Width = static_cast<int>(Width);
  image.Height = static_cast<int>(Height);
  image.Pixels.assign(static_cast<std::size_t>(Width * Height), 255);
  return image;
}

// The functions of libpng (libpng16.so.16) that reading a PNG calls, loaded
// the first time one is read.
struct TPngLibrary {
  decltype(&::png_image_begin_read_from_memory) BeginReadFromMemory = nullptr;
  decltype(&::png_image_finish_read) FinishRead = nullptr;
  decltype(&::png_image_free) Free = nullptr;
  std::string Error;  // why libpng cannot be used; empty when it can
};

TPngLibrary LoadPngLibrary() {
  static TSharedLibrary library("libpng16.so.16", "libpng16-16");
  TPngLibrary p;
  library.Resolve("png_image_begin_read_from_memory", p.BeginReadFromMemory);
  library.Resolve("png_image_finish_read", p.FinishRead);
  library.Resolve("png_image_free", p.Free);
  p.Error = library.Error();
  return p;
}

const TPngLibrary& PngLibrary() {
  static const TPngLibrary library = LoadPngLibrary();
  if (!library.Error.empty()) throw EPictureReadError(library.Error);
  return library;
}

const TJpegLibrary& UsableJpegLibrary() {
  const TJpegLibrary& library = JpegLibrary();
  if (!library.Error.empty()) throw EPictureReadError(library.Error);
  return library;
}

// libjpeg's state for one decoding; its failures longjmp back to DecodeJpeg.
struct TJpegReader {
  const TJpegLibrary* Library = nullptr;
  jpeg_decompress_struct Info{};
  jpeg_error_mgr Errors{};
  std::jmp_buf Jump{};
  char Message[JMSG_LENGTH_MAX]{};
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  TGreyImage Image;
};

[[noreturn]] void JpegErrorExit(j_common_ptr Info) {
  auto* reader = static_cast<TJpegReader*>(Info->client_data);
  (*Info->err->format_message)(Info, reader->Message);
  std::longjmp(reader->Jump, 1);
}

// Warnings (a corrupt stretch of data) are not fatal: the rows come out as
// libjpeg makes them, as a viewer shows them.
void JpegQuiet(j_common_ptr, int) {}

// Reads the header: Reader.Width and Height; false on failure, Message set.
// Nothing with a destructor lives in here or in ReadJpegRows: longjmp skips
// destructors.
bool ReadJpegHeader(TJpegReader& Reader, const std::vector<std::uint8_t>& File) {
  if (setjmp(Reader.Jump)) return false;
  const TJpegLibrary& jpeg = *Reader.Library;
  Reader.Info.err = jpeg.StdError(&Reader.Errors);
  Reader.Errors.error_exit = JpegErrorExit;
  Reader.Errors.emit_message = JpegQuiet;
  jpeg.CreateDecompress(&Reader.Info, JPEG_LIB_VERSION, sizeof Reader.Info);
  Reader.Info.client_data = &Reader;
  jpeg.MemorySource(&Reader.Info, File.data(), static_cast<unsigned long>(File.size()));
  jpeg.ReadHeader(&Reader.Info, TRUE);
  // libjpeg turns any colour space into grey but CMYK, which is taken as it
  // is and made grey row by row (Adobe's files store it inverted).
  const bool cmyk = Reader.Info.jpeg_color_space == JCS_CMYK || Reader.Info.jpeg_color_space == JCS_YCCK;
  Reader.Info.out_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
  jpeg.CalculateOutputDimensions(&Reader.Info);
  Reader.Width = Reader.Info.output_width;
  Reader.Height = Reader.Info.output_height;
  return true;
}

// Decodes the rows into Reader.Image, which the caller has sized.
bool ReadJpegRows(TJpegReader& Reader) {
  if (setjmp(Reader.Jump)) return false;
  const TJpegLibrary& jpeg = *Reader.Library;
  jpeg.StartDecompress(&Reader.Info);
  const int samples = Reader.Info.output_components;
  JSAMPARRAY row = (*Reader.Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&Reader.Info), JPOOL_IMAGE,
                                                    Reader.Info.output_width * static_cast<JDIMENSION>(samples), 1);
  const bool inverted = Reader.Info.saw_Adobe_marker != 0;
  while (Reader.Info.output_scanline < Reader.Info.output_height) {
    const std::size_t y = Reader.Info.output_scanline;
    jpeg.ReadScanlines(&Reader.Info, row, 1);
    std::uint8_t* out = Reader.Image.Pixels.data() + y * static_cast<std::size_t>(Reader.Image.Width);
    if (samples == 1) {
      std::copy_n(row[0], Reader.Image.Width, out);
      continue;
    }
    for (int x = 0; x < Reader.Image.Width; ++x) {
      const JSAMPLE* p = row[0] + 4 * x;
      const auto ink = [&](int i) { return inverted ? 255 - p[i] : p[i]; };
      const int k = ink(3);
      const auto channel = [&](int i) { return static_cast<std::uint8_t>((255 - ink(i)) * (255 - k) / 255); };
      out[x] = GreyOf(channel(0), channel(1), channel(2));
    }
  }
  jpeg.FinishDecompress(&Reader.Info);
  return true;
}

}  // namespace

std::optional<TReadFormat> SniffPictureFormat(const std::vector<std::uint8_t>& File) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (File.size() >= 8 && std::equal(kPng, kPng + 8, File.begin())) return TReadFormat::rfPng;
  if (File.size() >= 3 && File[0] == 0xFF && File[1] == 0xD8 && File[2] == 0xFF) return TReadFormat::rfJpeg;
  if (File.size() >= 2 && File[0] == 'B' && File[1] == 'M') return TReadFormat::rfBmp;
  return std::nullopt;
}

TGreyImage ReadBmp(const std::vector<std::uint8_t>& File) {
  if (File.size() < 54 || File[0] != 'B' || File[1] != 'M') throw EPictureReadError("not a BMP picture");
  const std::uint32_t offBits = U32(File, 10);
  const std::uint32_t infoSize = U32(File, 14);
  const std::int64_t width = I32(File, 18);
  const std::int64_t height = I32(File, 22);
  const std::uint32_t bitCount = U16(File, 28);
  const std::uint32_t compression = U32(File, 30);
  // BI_RGB, or BI_BITFIELDS with the usual masks of 32 bits a pixel.
  const bool bitfields = compression == 3 && bitCount == 32 && infoSize >= 52 && 14 + infoSize <= File.size() &&
                         U32(File, 54) == 0x00FF0000 && U32(File, 58) == 0x0000FF00 && U32(File, 62) == 0x000000FF;
  if (infoSize < 40 || U16(File, 26) != 1 || (compression != 0 && !bitfields) ||
      (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)) {
    throw EPictureReadError("unsupported kind of BMP picture (compressed, or " + std::to_string(bitCount) +
                            " bits a pixel)");
  }
  const std::int64_t rows = height < 0 ? -height : height;
  TGreyImage image = NewImage(width, rows);
  const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
  if (offBits > File.size() || stride * static_cast<std::size_t>(rows) > File.size() - offBits) {
    throw EPictureReadError("the BMP picture is cut short");
  }
  // The palette: as many entries as the header says (all when it says 0),
  // those past the file's palette black.
  std::vector<std::uint8_t> palette;
  if (bitCount <= 8) {
    const std::size_t at = 14 + infoSize;
    std::size_t entries = U32(File, 46);
    if (entries == 0 || entries > (std::size_t{1} << bitCount)) entries = std::size_t{1} << bitCount;
    palette.assign(std::size_t{1} << bitCount, 0);
    for (std::size_t i = 0; i < entries && at + 4 * i + 3 <= offBits && at + 4 * i + 3 < File.size(); ++i) {
      palette[i] = GreyOf(File[at + 4 * i + 2], File[at + 4 * i + 1], File[at + 4 * i]);
    }
  }
  for (std::int64_t y = 0; y < rows; ++y) {
    // A positive height stores the bottom row first.
    const std::size_t fileRow = static_cast<std::size_t>(height > 0 ? rows - 1 - y : y);
    const std::uint8_t* line = File.data() + offBits + fileRow * stride;
    std::uint8_t* out = image.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (std::int64_t x = 0; x < width; ++x) {
      switch (bitCount) {
        case 1: out[x] = palette[line[x / 8] >> (7 - x % 8) & 1]; break;
        case 4: out[x] = palette[line[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF]; break;
        case 8: out[x] = palette[line[x]]; break;
        case 24: out[x] = GreyOf(line[3 * x + 2], line[3 * x + 1], line[3 * x]); break;
        default: out[x] = GreyOf(line[4 * x + 2], line[4 * x + 1], line[4 * x]); break;
      }
    }
  }
  return image;
}

TGreyImage ReadJpeg(const std::vector<std::uint8_t>& File) {
  const TJpegLibrary& jpeg = UsableJpegLibrary();
  auto reader = std::make_unique<TJpegReader>();
  reader->Library = &jpeg;
  bool ok = ReadJpegHeader(*reader, File);
  if (ok) {
    try {
      reader->Image = NewImage(reader->Width, reader->Height);
    } catch (...) {
      jpeg.DestroyDecompress(&reader->Info);
      throw;
    }
    ok = ReadJpegRows(*reader);
  }
  jpeg.DestroyDecompress(&reader->Info);
  if (!ok) throw EPictureReadError(std::string("libjpeg: ") + reader->Message);
  return std::move(reader->Image);
}

TGreyImage ReadPng(const std::vector<std::uint8_t>& File) {
  const TPngLibrary& library = PngLibrary();
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!library.BeginReadFromMemory(&png, File.data(), File.size())) {
    throw EPictureReadError(std::string("libpng: ") + png.message);
  }
  if (TooLarge(png.width, png.height)) {
    library.Free(&png);
    throw EPictureReadError(TooLargeMessage(png.width, png.height));
  }
  // Grey, and an alpha composed over white.
  png.format = PNG_FORMAT_GRAY;
  TGreyImage image;
  try {
    image = NewImage(png.width, png.height);
  } catch (...) {
    library.Free(&png);
    throw;
  }
  const png_color white{255, 255, 255};
  if (!library.FinishRead(&png, &white, image.Pixels.data(), 0, nullptr)) {
    const std::string message = png.message;
    library.Free(&png);
    throw EPictureReadError("libpng: " + message);
  }
  return image;
}

TGreyImage ReadPicture(const std::vector<std::uint8_t>& File) {
  const auto format = SniffPictureFormat(File);
  if (!format) throw EPictureReadError("not a PNG, BMP or JPEG picture");
  switch (*format) {
    case TReadFormat::rfBmp: return ReadBmp(File);
    case TReadFormat::rfJpeg: return ReadJpeg(File);
    case TReadFormat::rfPng: break;
  }
  return ReadPng(File);
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& Path) {
  const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category());
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category());
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace korvane
