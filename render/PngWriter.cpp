#include "PngWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include <png.h>
#include <zlib.h>

namespace korvane {

namespace {

// From this many equal rows in a run, each row is written as its difference
// from the row above (PNG's Up filter), which makes a repeated row all
// zeros, and zlib looks only for runs of equal bytes (Z_RLE) instead of
// searching its window. For a symbol drawn 100 pixels a module that is about
// a quarter of the default's file in a third of its time; below about 30
// rows a run the default (no filter, a searched window) makes the smaller
// file, and small pictures keep it.
constexpr std::int32_t kRunLengthFromRowRun = 32;
// zlib takes a row at a time, so a band need not be large; a small one keeps
// the process's memory near what its code and libraries take.
constexpr std::size_t kBandBytes = std::size_t{64} << 10;

// What libpng's callbacks reach. libpng reports a failure by calling the
// error function, which must not return: ours records the message and
// longjmps to png_jmpbuf, armed by each step. The steps are small functions
// whose locals are all trivial, so the longjmp skips no destructor; the
// exception is raised only after they have returned.
struct TPngContext {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  char Message[256]{};
  TByteSink* Sink = nullptr;
  std::exception_ptr SinkError;
};

[[noreturn]] void Error(png_structp Png, png_const_charp Message) {
  auto* context = static_cast<TPngContext*>(png_get_error_ptr(Png));
  std::snprintf(context->Message, sizeof context->Message, "%s", Message);
  png_longjmp(Png, 1);
}

void Warning(png_structp, png_const_charp) {}  // warnings are not shown anywhere

// An exception from the sink cannot pass through libpng's C frames: it is
// kept, and the library is stopped with png_error.
void WriteData(png_structp Png, png_bytep Data, png_size_t Size) {
  auto* context = static_cast<TPngContext*>(png_get_io_ptr(Png));
  bool written = false;
  try {
    context->Sink->Write(Data, Size);
    written = true;
  } catch (...) {
    context->SinkError = std::current_exception();
  }
  if (!written) png_error(Png, "writing failed");
}

void FlushData(png_structp) {}

// The steps. Each returns false when libpng failed.

bool Start(TPngContext& Context, const TRasterPicture& Picture) {
  if (setjmp(png_jmpbuf(Context.Png))) return false;
  png_set_write_fn(Context.Png, &Context, WriteData, FlushData);
  const bool mono = Picture.PixelFormat == TPixelFormat::pf1bit;
  // Black on white is 1-bit greyscale; other colours a palette of two
  // (index 0 the foreground, 1 the background: the rows stay as they are),
  // with their alphas in tRNS when either is not opaque.
  const bool palette = mono && (Picture.Foreground != kBlackRgba || Picture.Background != kWhiteRgba);
  png_set_IHDR(Context.Png, Context.Info, static_cast<png_uint_32>(Picture.Width),
               static_cast<png_uint_32>(Picture.Height), mono ? 1 : 8,
               palette ? PNG_COLOR_TYPE_PALETTE
               : mono  ? PNG_COLOR_TYPE_GRAY
                       : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    const TRgbaColor& fg = Picture.Foreground;
    const TRgbaColor& bg = Picture.Background;
    png_color colours[2] = {{fg.Red, fg.Green, fg.Blue}, {bg.Red, bg.Green, bg.Blue}};
    png_set_PLTE(Context.Png, Context.Info, colours, 2);
    if (!fg.Opaque() || !bg.Opaque()) {
      png_byte alphas[2] = {fg.Alpha, bg.Alpha};
      png_set_tRNS(Context.Png, Context.Info, alphas, 2, nullptr);
    }
  }
  const auto ppm = static_cast<png_uint_32>(PixelsPerMetre(Picture.Dpi));
  png_set_pHYs(Context.Png, Context.Info, ppm, ppm, PNG_RESOLUTION_METER);
  if (Picture.RowRun >= kRunLengthFromRowRun) {
    png_set_filter(Context.Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_strategy(Context.Png, Z_RLE);
  }
  png_write_info(Context.Png, Context.Info);
  return true;
}

bool WriteRow(TPngContext& Context, const std::uint8_t* Row) {
  if (setjmp(png_jmpbuf(Context.Png))) return false;
  png_write_row(Context.Png, Row);
  return true;
}

bool Finish(TPngContext& Context) {
  if (setjmp(png_jmpbuf(Context.Png))) return false;
  png_write_end(Context.Png, nullptr);
  return true;
}

[[noreturn]] void RaiseFailure(const TPngContext& Context) {
  if (Context.SinkError) std::rethrow_exception(Context.SinkError);
  throw std::runtime_error(std::string("Cannot make the PNG picture: ") + Context.Message);
}

struct TWriterGuard {
  TPngContext& Context;
  ~TWriterGuard() { png_destroy_write_struct(&Context.Png, &Context.Info); }
};

}  // namespace

void WritePng(TByteSink& Sink, const TRasterPicture& Picture) {
  TPngContext context;
  context.Sink = &Sink;
  context.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, Error, Warning);
  if (context.Png == nullptr) throw std::bad_alloc();
  const TWriterGuard guard{context};
  context.Info = png_create_info_struct(context.Png);
  if (context.Info == nullptr) throw std::bad_alloc();
  if (!Start(context, Picture)) RaiseFailure(context);

  TBitmap band;
  const std::int32_t bandRows = BandRowCount(Picture, kBandBytes);
  for (std::int32_t first = 0; first < Picture.Height; first += bandRows) {
    const std::int32_t count = std::min(bandRows, Picture.Height - first);
    Picture.DrawBand(band, first, count);
    for (std::int32_t y = 0; y < count; ++y) {
      if (!WriteRow(context, band.ScanLine(y))) RaiseFailure(context);
    }
  }
  if (!Finish(context)) RaiseFailure(context);
}

void WritePng(std::vector<std::uint8_t>& Out, const TBitmap& Bitmap) {
  TVectorSink sink(Out);
  WritePng(sink, PictureOfBitmap(Bitmap));
}

}  // namespace korvane
