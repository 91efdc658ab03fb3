#include "PictureReader.h"

#include "render/files/SharedLibrary.h"
#include "render/writers/JpegLibrary.h"

#include <fcntl.h>
#include <jerror.h>
#include <png.h>
#include <sys/stat.h>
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

std::string MiB(std::size_t Bytes) { return std::to_string((Bytes + (std::size_t{1} << 20) - 1) >> 20) + " MiB"; }

// Why a picture of Width x Height pixels is over the budget; nothing when it
// is not.
std::optional<std::string> SizeRefusal(std::int64_t Width, std::int64_t Height, const TReadBudget& Budget) {
  if (Width <= 0 || Height <= 0) return "the picture has no pixels";
  if (Width > kMaxReadSide || Height > kMaxReadSide || Width * Height > Budget.MaxPixels) {
    return "the picture is too large to read (" + std::to_string(Width) + " x " + std::to_string(Height) +
           " pixels; at most " + std::to_string(Budget.MaxPixels) + " pixels and " + std::to_string(kMaxReadSide) +
           " a side)";
  }
  return std::nullopt;
}

TGreyImage NewImage(std::int64_t Width, std::int64_t Height, const TReadBudget& Budget) {
  if (auto refusal = SizeRefusal(Width, Height, Budget)) throw EPictureReadError(*refusal);
  TGreyImage image;
  image.Width = static_cast<int>(Width);
  image.Height = static_cast<int>(Height);
  image.Pixels.assign(static_cast<std::size_t>(Width * Height), 255);
  return image;
}

// The functions of libpng (libpng16.so.16) that reading a PNG calls, loaded
// the first time one is read.
struct TPngLibrary {
  decltype(&::png_create_read_struct) CreateReadStruct = nullptr;
  decltype(&::png_create_info_struct) CreateInfoStruct = nullptr;
  decltype(&::png_destroy_read_struct) DestroyReadStruct = nullptr;
  decltype(&::png_set_progressive_read_fn) SetProgressiveReadFn = nullptr;
  decltype(&::png_get_progressive_ptr) GetProgressivePtr = nullptr;
  decltype(&::png_process_data) ProcessData = nullptr;
  decltype(&::png_get_IHDR) GetIhdr = nullptr;
  decltype(&::png_set_expand) SetExpand = nullptr;
  decltype(&::png_set_strip_16) SetStrip16 = nullptr;
  decltype(&::png_get_valid) GetValid = nullptr;
  decltype(&::png_set_add_alpha) SetAddAlpha = nullptr;
  decltype(&::png_set_interlace_handling) SetInterlaceHandling = nullptr;
  decltype(&::png_read_update_info) ReadUpdateInfo = nullptr;
  decltype(&::png_get_rowbytes) GetRowbytes = nullptr;
  decltype(&::png_set_user_limits) SetUserLimits = nullptr;
  decltype(&::png_set_chunk_malloc_max) SetChunkMallocMax = nullptr;
  decltype(&::png_set_chunk_cache_max) SetChunkCacheMax = nullptr;
  decltype(&::png_error) Error = nullptr;
  decltype(&::png_get_error_ptr) GetErrorPtr = nullptr;
  std::string Missing;  // why libpng cannot be used; empty when it can
};

TPngLibrary LoadPngLibrary() {
  static TSharedLibrary library("libpng16.so.16", "libpng16-16");
  TPngLibrary p;
  library.Resolve("png_create_read_struct", p.CreateReadStruct);
  library.Resolve("png_create_info_struct", p.CreateInfoStruct);
  library.Resolve("png_destroy_read_struct", p.DestroyReadStruct);
  library.Resolve("png_set_progressive_read_fn", p.SetProgressiveReadFn);
  library.Resolve("png_get_progressive_ptr", p.GetProgressivePtr);
  library.Resolve("png_process_data", p.ProcessData);
  library.Resolve("png_get_IHDR", p.GetIhdr);
  library.Resolve("png_set_expand", p.SetExpand);
  library.Resolve("png_set_strip_16", p.SetStrip16);
  library.Resolve("png_get_valid", p.GetValid);
  library.Resolve("png_set_add_alpha", p.SetAddAlpha);
  library.Resolve("png_set_interlace_handling", p.SetInterlaceHandling);
  library.Resolve("png_read_update_info", p.ReadUpdateInfo);
  library.Resolve("png_get_rowbytes", p.GetRowbytes);
  library.Resolve("png_set_user_limits", p.SetUserLimits);
  library.Resolve("png_set_chunk_malloc_max", p.SetChunkMallocMax);
  library.Resolve("png_set_chunk_cache_max", p.SetChunkCacheMax);
  library.Resolve("png_error", p.Error);
  library.Resolve("png_get_error_ptr", p.GetErrorPtr);
  p.Missing = library.Error();
  return p;
}

const TPngLibrary& PngLibrary() {
  static const TPngLibrary library = LoadPngLibrary();
  if (!library.Missing.empty()) throw EPictureReadError(library.Missing);
  return library;
}

// The most bytes libpng may take for one ancillary chunk (a compressed
// profile or text included), and the most such chunks it keeps.
constexpr png_alloc_size_t kMaxPngChunkBytes = 8'000'000;
constexpr png_uint_32 kMaxPngChunks = 1000;

// libpng's state for one picture, read progressively: the file is handed
// over piece by piece, rows come back through RowDone, and reading ends once
// the last row is in (the rest of the file, however much its compressed data
// would still give, is never looked at). libpng's failures and the budget's
// stops longjmp back to FeedPng.
struct TPngReader {
  const TPngLibrary* Library = nullptr;
  const TReadBudget* Budget = nullptr;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::jmp_buf Jump{};
  char Message[300]{};
  bool Stopped = false;   // the budget's stop (or deadline), not a fault
  bool Complete = false;  // every row is in
  bool Interlaced = false;
  int Channels = 4;  // of the rows libpng gives: grey, grey and alpha, or RGBA
  int LastPass = 0;
  std::int64_t LastRow = 0;  // the last row of LastPass
  TGreyImage Image;
};

[[noreturn]] void PngFail(png_structp Png, png_const_charp Message) {
  // The error pointer is the reader (png_create_read_struct's argument).
  auto* reader = static_cast<TPngReader*>(PngLibrary().GetErrorPtr(Png));
  std::snprintf(reader->Message, sizeof reader->Message, "libpng: %s", Message);
  std::longjmp(reader->Jump, 1);
}

void PngQuiet(png_structp, png_const_charp) {}

// Adam7's passes: the first column and row of each, and their steps.
constexpr int kPassColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassRowStep[7] = {8, 8, 8, 4, 4, 2, 2};

TPngReader& PngReaderOf(png_structp Png) { return *static_cast<TPngReader*>(PngLibrary().GetProgressivePtr(Png)); }

// Stops libpng at once from within one of its callbacks: a fault (Message),
// the budget's stop, or the last row read.
[[noreturn]] void PngLeave(TPngReader& Reader) { std::longjmp(Reader.Jump, 1); }

// Makes Reader.Image Width x Height; false, with Message set, when the
// budget refuses it or memory runs out.
bool TakePngSize(TPngReader& Reader, png_uint_32 Width, png_uint_32 Height) {
  if (auto refusal = SizeRefusal(Width, Height, *Reader.Budget)) {
    std::snprintf(Reader.Message, sizeof Reader.Message, "%s", refusal->c_str());
    return false;
  }
  try {
    Reader.Image = NewImage(Width, Height, *Reader.Budget);
  } catch (const std::bad_alloc&) {
    std::snprintf(Reader.Message, sizeof Reader.Message, "not enough memory for the picture");
    return false;
  }
  return true;
}

// Whether the budget lets reading go on; sets Stopped when not.
template <class TReader>
bool WithinBudget(TReader& Reader) {
  try {
    Reader.Budget->Check();
    return true;
  } catch (const EReadStopped&) {
    Reader.Stopped = true;
    return false;
  }
}

void PngHeaderDone(png_structp Png, png_infop Info) {
  TPngReader& reader = PngReaderOf(Png);
  const TPngLibrary& png = *reader.Library;
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png.GetIhdr(Png, Info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  // What has a destructor ends before PngLeave, which skips destructors.
  if (!TakePngSize(reader, width, height)) PngLeave(reader);
  // Every kind of PNG as 8-bit grey, grey and alpha, or RGBA (palettes and
  // transparent colours expanded), made grey row by row.
  png.SetExpand(Png);
  png.SetStrip16(Png);
  const bool grey = (colour & PNG_COLOR_MASK_COLOR) == 0;
  const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png.GetValid(Png, Info, PNG_INFO_tRNS) != 0;
  if (!grey) png.SetAddAlpha(Png, 0xFF, PNG_FILLER_AFTER);
  reader.Channels = grey ? (alpha ? 2 : 1) : 4;
  reader.Interlaced = interlace != PNG_INTERLACE_NONE;
  if (reader.Interlaced) {
    (void)png.SetInterlaceHandling(Png);
    // The last pass that has pixels (a small picture has fewer than seven).
    for (int pass = 0; pass < 7; ++pass) {
      if (width > static_cast<png_uint_32>(kPassColumn[pass]) && height > static_cast<png_uint_32>(kPassRow[pass])) {
        reader.LastPass = pass;
      }
    }
    const std::int64_t first = kPassRow[reader.LastPass], step = kPassRowStep[reader.LastPass];
    reader.LastRow = first + (height - 1 - first) / step * step;
  } else {
    reader.LastRow = height - 1;
  }
  png.ReadUpdateInfo(Png, Info);
  if (png.GetRowbytes(Png, Info) != static_cast<png_size_t>(reader.Channels) * width) {
    std::snprintf(reader.Message, sizeof reader.Message, "unsupported kind of PNG picture");
    PngLeave(reader);
  }
}

void PngRowDone(png_structp Png, png_bytep Row, png_uint_32 RowNumber, int Pass) {
  TPngReader& reader = PngReaderOf(Png);
  if (!WithinBudget(reader)) PngLeave(reader);
  if (Row == nullptr || RowNumber >= static_cast<png_uint_32>(reader.Image.Height)) return;
  // A pass's row holds the whole width, the pass's own pixels at their places.
  const int first = reader.Interlaced ? kPassColumn[Pass] : 0;
  const int step = reader.Interlaced ? kPassColumnStep[Pass] : 1;
  std::uint8_t* out = reader.Image.Pixels.data() + static_cast<std::size_t>(RowNumber) * reader.Image.Width;
  const std::size_t channels = static_cast<std::size_t>(reader.Channels);
  for (int x = first; x < reader.Image.Width; x += step) {
    const png_bytep p = Row + channels * static_cast<std::size_t>(x);
    switch (channels) {
      case 1: out[x] = p[0]; break;
      case 2: out[x] = GreyOverWhite(p[0], p[0], p[0], p[1]); break;
      default: out[x] = p[3] == 0xFF ? GreyOf(p[0], p[1], p[2]) : GreyOverWhite(p[0], p[1], p[2], p[3]); break;
    }
  }
  if ((!reader.Interlaced || Pass == reader.LastPass) && RowNumber == reader.LastRow) {
    reader.Complete = true;
    PngLeave(reader);
  }
}

// Hands File to libpng in pieces, checking the budget between them; false
// when it fails before the last row (Message set, or Stopped). Nothing with
// a destructor lives here: longjmp skips destructors.
bool FeedPng(TPngReader& Reader, const std::vector<std::uint8_t>& File) {
  if (setjmp(Reader.Jump)) return Reader.Complete;
  const TPngLibrary& png = *Reader.Library;
  // The sides are the budget's to judge (PngHeaderDone), in its words.
  png.SetUserLimits(Reader.Png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png.SetChunkMallocMax(Reader.Png, kMaxPngChunkBytes);
  png.SetChunkCacheMax(Reader.Png, kMaxPngChunks);
  png.SetProgressiveReadFn(Reader.Png, &Reader, PngHeaderDone, PngRowDone, nullptr);
  constexpr std::size_t kPiece = 65536;
  for (std::size_t at = 0; at < File.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, File.size() - at);
    // libpng takes the bytes as writable but does not write them.
    png.ProcessData(Reader.Png, Reader.Info, const_cast<png_bytep>(File.data() + at), n);
  }
  std::snprintf(Reader.Message, sizeof Reader.Message, "the PNG picture is cut short");
  return false;
}

const TJpegLibrary& UsableJpegLibrary() {
  const TJpegLibrary& library = JpegLibrary();
  if (!library.Error.empty()) throw EPictureReadError(library.Error);
  return library;
}

// libjpeg's state for one decoding; its failures, and the progress monitor's
// stops, longjmp back to ReadJpegHeader or ReadJpegRows.
struct TJpegReader {
  const TJpegLibrary* Library = nullptr;
  const TReadBudget* Budget = nullptr;
  jpeg_decompress_struct Info{};
  jpeg_error_mgr Errors{};
  jpeg_progress_mgr Progress{};
  std::jmp_buf Jump{};
  char Message[JMSG_LENGTH_MAX + 100]{};
  bool Stopped = false;  // the budget's stop (or deadline)
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  TGreyImage Image;
};

[[noreturn]] void JpegErrorExit(j_common_ptr Info) {
  auto* reader = static_cast<TJpegReader*>(Info->client_data);
  if (Info->err->msg_code == JERR_NO_BACKING_STORE || Info->err->msg_code == JERR_OUT_OF_MEMORY) {
    std::snprintf(reader->Message, sizeof reader->Message,
                  "the JPEG picture needs more than %s of working memory to decode, the most allowed",
                  MiB(reader->Budget->MaxDecoderMemory).c_str());
  } else {
    (*Info->err->format_message)(Info, reader->Message);
  }
  std::longjmp(reader->Jump, 1);
}

// Warnings (a corrupt stretch of data) are not fatal: the rows come out as
// libjpeg makes them, as a viewer shows them.
void JpegQuiet(j_common_ptr, int) {}

// Called by libjpeg as it works through the data (every row of blocks, and
// for a progressive picture every scan): the budget's stop and deadline, and
// the number of scans.
void JpegProgress(j_common_ptr Common) {
  auto* reader = static_cast<TJpegReader*>(Common->client_data);
  if (!WithinBudget(*reader)) std::longjmp(reader->Jump, 1);
  if (reader->Info.input_scan_number > reader->Budget->MaxJpegScans) {
    std::snprintf(reader->Message, sizeof reader->Message, "the JPEG picture has more than %d scans, the most read",
                  static_cast<int>(reader->Budget->MaxJpegScans));
    std::longjmp(reader->Jump, 1);
  }
}

// The working memory a JPEG takes beyond its rows: a progressive picture
// (and one whose components come in several scans) keeps the coefficients of
// every block, 64 of 2 bytes each.
std::size_t JpegCoefficientBytes(const jpeg_decompress_struct& Info) {
  if (!Info.progressive_mode && Info.comps_in_scan == Info.num_components) return 0;
  std::size_t bytes = 0;
  for (int i = 0; i < Info.num_components; ++i) {
    const jpeg_component_info& c = Info.comp_info[i];
    // Rounded up to whole MCUs, as libjpeg sizes its arrays.
    const std::size_t h = static_cast<std::size_t>(c.h_samp_factor), v = static_cast<std::size_t>(c.v_samp_factor);
    const std::size_t across = (c.width_in_blocks + h - 1) / h * h;
    const std::size_t down = (c.height_in_blocks + v - 1) / v * v;
    bytes += across * down * sizeof(JBLOCK);
  }
  return bytes;
}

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
  Reader.Info.mem->max_memory_to_use = static_cast<long>(Reader.Budget->MaxDecoderMemory);
  Reader.Progress.progress_monitor = JpegProgress;
  Reader.Info.progress = &Reader.Progress;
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
  // The rest of the file (markers after the last row) is not read.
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

TGreyImage ReadBmp(const std::vector<std::uint8_t>& File, const TReadBudget& Budget) {
  if (File.size() < 54 || File[0] != 'B' || File[1] != 'M') throw EPictureReadError("not a BMP picture");
  // Sizes and offsets from the file are summed in std::size_t (64 bits), where
  // no value of 32 bits can wrap.
  const std::size_t offBits = U32(File, 10);
  const std::size_t infoSize = U32(File, 14);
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
  if (auto refusal = SizeRefusal(width, rows, Budget)) throw EPictureReadError(*refusal);
  const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
  if (offBits > File.size() || stride * static_cast<std::size_t>(rows) > File.size() - offBits) {
    throw EPictureReadError("the BMP picture is cut short");
  }
  TGreyImage image = NewImage(width, rows, Budget);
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
    Budget.Check();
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

TGreyImage ReadJpeg(const std::vector<std::uint8_t>& File, const TReadBudget& Budget) {
  const TJpegLibrary& jpeg = UsableJpegLibrary();
  Budget.Check();
  auto reader = std::make_unique<TJpegReader>();
  reader->Library = &jpeg;
  reader->Budget = &Budget;
  bool ok = ReadJpegHeader(*reader, File);
  if (ok) {
    try {
      if (auto refusal = SizeRefusal(reader->Width, reader->Height, Budget)) throw EPictureReadError(*refusal);
      const std::size_t working = JpegCoefficientBytes(reader->Info);
      if (working > Budget.MaxDecoderMemory) {
        throw EPictureReadError("the JPEG picture needs " + MiB(working) +
                                " of working memory to decode (progressive, " + std::to_string(reader->Width) + " x " +
                                std::to_string(reader->Height) + " pixels), more than the " +
                                MiB(Budget.MaxDecoderMemory) + " allowed");
      }
      reader->Image = NewImage(reader->Width, reader->Height, Budget);
    } catch (...) {
      jpeg.DestroyDecompress(&reader->Info);
      throw;
    }
    ok = ReadJpegRows(*reader);
  }
  jpeg.DestroyDecompress(&reader->Info);
  if (reader->Stopped) Budget.Check();  // raises the stop
  if (!ok) throw EPictureReadError(std::string("libjpeg: ") + reader->Message);
  return std::move(reader->Image);
}

TGreyImage ReadPng(const std::vector<std::uint8_t>& File, const TReadBudget& Budget) {
  const TPngLibrary& png = PngLibrary();
  Budget.Check();
  auto reader = std::make_unique<TPngReader>();
  reader->Library = &png;
  reader->Budget = &Budget;
  reader->Png = png.CreateReadStruct(PNG_LIBPNG_VER_STRING, reader.get(), PngFail, PngQuiet);
  if (reader->Png == nullptr) throw std::bad_alloc();
  reader->Info = png.CreateInfoStruct(reader->Png);
  if (reader->Info == nullptr) {
    png.DestroyReadStruct(&reader->Png, nullptr, nullptr);
    throw std::bad_alloc();
  }
  const bool ok = FeedPng(*reader, File);
  png.DestroyReadStruct(&reader->Png, &reader->Info, nullptr);
  if (reader->Stopped) Budget.Check();  // raises the stop
  if (!ok) throw EPictureReadError(reader->Message);
  return std::move(reader->Image);
}

TGreyImage ReadPicture(const std::vector<std::uint8_t>& File, const TReadBudget& Budget) {
  const auto format = SniffPictureFormat(File);
  if (!format) throw EPictureReadError("not a PNG, BMP or JPEG picture");
  switch (*format) {
    case TReadFormat::rfBmp: return ReadBmp(File, Budget);
    case TReadFormat::rfJpeg: return ReadJpeg(File, Budget);
    case TReadFormat::rfPng: break;
  }
  return ReadPng(File, Budget);
}

namespace {

std::string TooLargeFile(std::size_t MaxBytes) {
  return "it holds more than " + MiB(MaxBytes) + " (" + std::to_string(MaxBytes) +
         " bytes), the most read as a picture";
}

}  // namespace

std::vector<std::uint8_t> ReadDescriptorBytes(int Descriptor, std::size_t MaxBytes) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    // One byte past MaxBytes tells a file of too many.
    const std::size_t room = MaxBytes - std::min(MaxBytes, bytes.size());
    const std::size_t want = room >= sizeof buffer ? sizeof buffer : room + 1;
    const ssize_t n = ::read(Descriptor, buffer, want);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    if (bytes.size() + static_cast<std::size_t>(n) > MaxBytes) throw EPictureReadError(TooLargeFile(MaxBytes));
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& Path, std::size_t MaxBytes) {
  const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category());
  struct ::stat facts {};
  try {
    // A regular file too large is refused by its size, unread (a sparse file
    // of 4 GiB takes no time).
    if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && static_cast<std::uintmax_t>(facts.st_size) > MaxBytes) {
      throw EPictureReadError(TooLargeFile(MaxBytes));
    }
    std::vector<std::uint8_t> bytes = ReadDescriptorBytes(fd, MaxBytes);
    ::close(fd);
    return bytes;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

}  // namespace korvane
