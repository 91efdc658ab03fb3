#include "JpegWriter.h"

#include "JpegLibrary.h"
#include "render/files/SaveError.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace korvane {

namespace {

constexpr std::size_t kOutputBufferSize = 64 * 1024;

// Everything libjpeg's callbacks reach. libjpeg reports a failure by calling
// error_exit, which must not return: ours records the message and longjmps
// back to the setjmp of the step that called into the library. The steps are
// small functions whose locals are all trivial, so the longjmp skips no
// destructor; the exception is raised only after they have returned.
struct TJpegContext {
  const TJpegLibrary* Library = nullptr;
  jpeg_compress_struct Info{};
  jpeg_error_mgr Errors{};
  jpeg_destination_mgr Destination{};
  std::jmp_buf Jump{};
  char Message[JMSG_LENGTH_MAX]{};
  TByteSink* Sink = nullptr;
  std::exception_ptr SinkError;
  std::array<JOCTET, kOutputBufferSize> Buffer{};
};

TJpegContext& ContextOf(j_common_ptr Info) { return *static_cast<TJpegContext*>(Info->client_data); }

[[noreturn]] void ErrorExit(j_common_ptr Info) {
  TJpegContext& context = ContextOf(Info);
  (*Info->err->format_message)(Info, context.Message);
  std::longjmp(context.Jump, 1);
}

void OutputMessage(j_common_ptr) {}  // warnings are not shown anywhere

// Hands Size bytes of the buffer to the sink. An exception from the sink
// cannot pass through libjpeg's C frames: it is kept, and the library is
// stopped the way it stops itself.
void Deliver(j_compress_ptr Info, std::size_t Size) {
  TJpegContext& context = ContextOf(reinterpret_cast<j_common_ptr>(Info));
  bool delivered = false;
  try {
    context.Sink->Write(context.Buffer.data(), Size);
    delivered = true;
  } catch (...) {
    context.SinkError = std::current_exception();
  }
  if (!delivered) ErrorExit(reinterpret_cast<j_common_ptr>(Info));
}

void InitDestination(j_compress_ptr Info) {
  TJpegContext& context = ContextOf(reinterpret_cast<j_common_ptr>(Info));
  context.Destination.next_output_byte = context.Buffer.data();
  context.Destination.free_in_buffer = context.Buffer.size();
}

boolean EmptyOutputBuffer(j_compress_ptr Info) {
  // libjpeg calls this with the whole buffer full, whatever free_in_buffer says.
  Deliver(Info, kOutputBufferSize);
  InitDestination(Info);
  return TRUE;
}

void TermDestination(j_compress_ptr Info) {
  TJpegContext& context = ContextOf(reinterpret_cast<j_common_ptr>(Info));
  Deliver(Info, context.Buffer.size() - context.Destination.free_in_buffer);
}

// The steps. Each returns false when libjpeg failed.

bool Create(TJpegContext& Context) {
  if (setjmp(Context.Jump)) return false;
  Context.Info.err = Context.Library->StdError(&Context.Errors);
  Context.Errors.error_exit = ErrorExit;
  Context.Errors.output_message = OutputMessage;
  Context.Library->CreateCompress(&Context.Info, JPEG_LIB_VERSION, sizeof Context.Info);
  Context.Info.client_data = &Context;
  Context.Destination.init_destination = InitDestination;
  Context.Destination.empty_output_buffer = EmptyOutputBuffer;
  Context.Destination.term_destination = TermDestination;
  Context.Info.dest = &Context.Destination;
  return true;
}

bool Start(TJpegContext& Context, std::int32_t Width, std::int32_t Height, std::int32_t Dpi) {
  if (setjmp(Context.Jump)) return false;
  Context.Info.image_width = static_cast<JDIMENSION>(Width);
  Context.Info.image_height = static_cast<JDIMENSION>(Height);
  Context.Info.input_components = 3;
  Context.Info.in_color_space = JCS_RGB;
  Context.Library->SetDefaults(&Context.Info);
  Context.Library->SetQuality(&Context.Info, kJpegQuality, TRUE /* limit to baseline-JPEG values */);
  Context.Info.density_unit = 1;  // dots per inch
  Context.Info.X_density = static_cast<UINT16>(std::clamp(Dpi, 1, 65535));
  Context.Info.Y_density = Context.Info.X_density;
  Context.Library->StartCompress(&Context.Info, TRUE);
  return true;
}

bool WriteRow(TJpegContext& Context, JSAMPLE* Row) {
  if (setjmp(Context.Jump)) return false;
  JSAMPROW rows[1] = {Row};
  Context.Library->WriteScanlines(&Context.Info, rows, 1);
  return true;
}

bool Finish(TJpegContext& Context) {
  if (setjmp(Context.Jump)) return false;
  Context.Library->FinishCompress(&Context.Info);
  return true;
}

[[noreturn]] void RaiseFailure(const std::string& Reason) {
  throw ESaveError(TSaveErrorKind::WriterFailed, "Cannot make the JPEG picture: " + Reason)
      .WithFormat("jpg")
      .WithDetail(Reason);
}

[[noreturn]] void RaiseFailure(const TJpegContext& Context) {
  if (Context.SinkError) std::rethrow_exception(Context.SinkError);
  RaiseFailure(std::string(Context.Message));
}

// Destroys the compressor however WriteJpeg ends; safe also when creating it
// failed half-way.
struct TCompressorGuard {
  TJpegContext& Context;
  ~TCompressorGuard() { Context.Library->DestroyCompress(&Context.Info); }
};

// One monochrome row as RGB samples: bit 1 the background, bit 0 the
// foreground.
void ExpandMonochrome(const std::uint8_t* Bits, std::int32_t Width, const TColor& Foreground, const TColor& Background,
                      JSAMPLE* Rgb) {
  for (std::int32_t x = 0; x < Width; ++x) {
    const TColor& c = (Bits[x / 8] >> (7 - x % 8) & 1) != 0 ? Background : Foreground;
    Rgb[0] = c.Red;
    Rgb[1] = c.Green;
    Rgb[2] = c.Blue;
    Rgb += 3;
  }
}

}  // namespace

void WriteJpeg(TByteSink& Sink, const TRasterPicture& Picture) {
  const TJpegLibrary& library = JpegLibrary();
  if (!library.Error.empty()) RaiseFailure(library.Error);
  auto context = std::make_unique<TJpegContext>();
  context->Library = &library;
  context->Sink = &Sink;
  const TCompressorGuard guard{*context};
  if (!Create(*context) || !Start(*context, Picture.Width, Picture.Height, Picture.Dpi)) RaiseFailure(*context);

  std::vector<JSAMPLE> row(static_cast<std::size_t>(Picture.Width) * 3);
  VisitRows(Picture, BandRowCount(Picture), [&](const TBitmap& Band, std::int32_t Y) {
    if (Band.Monochrome()) {
      ExpandMonochrome(Band.ScanLine(Y), Picture.Width, Picture.Foreground, Picture.Background, row.data());
    } else {
      std::copy_n(Band.ScanLine(Y), row.size(), row.begin());
    }
    if (!WriteRow(*context, row.data())) RaiseFailure(*context);
  });
  if (!Finish(*context)) RaiseFailure(*context);
}

void WriteJpeg(std::vector<std::uint8_t>& Out, const TBitmap& Bitmap) {
  TVectorSink sink(Out);
  WriteJpeg(sink, PictureOfBitmap(Bitmap));
}

}  // namespace korvane
