/*
 * Turns a symbol and its settings into picture bytes and delivers them to a file, a descriptor or
 * a stream. Each destination is wrapped in a sink and passed to WriteSymbolPicture, which checks
 * the input before it picks a writer. Raster formats start from SymbolRasterPicture, vector
 * formats from a metafile. The commit or flush that ends a save comes only after the writer has
 * returned.
 */
#include "PictureFile.h"

#include "BmpWriter.h"
#include "EmfWriter.h"
#include "JpegWriter.h"
#include "Metafile.h"
#include "PngWriter.h"
#include "QRGraphics.h"
#include "ReplacingFile.h"
#include "SvgWriter.h"

#include "qrcode/Exceptions.h"

#include <optional>
#include <ostream>
#include <stdexcept>
#include <system_error>

namespace korvane {

namespace {

// What every picture needs, checked before anything is written.
void CheckPicture(const TQuillexQRCode& Symbol, TPictureFormat Format, const TPictureSettings& Settings) {
  CheckPictureSettings(Settings);
  if (Symbol.Rows() <= 0 || Symbol.Columns() <= 0) {
    throw EInvalidOperation("There is no symbol to save: nothing has been encoded yet");
  }
  CheckPictureFormat(Format, Settings);
}

}  // namespace

void WriteSymbolPicture(TByteSink& Sink, const TQuillexQRCode& Symbol, TPictureFormat Format,
                        const TPictureSettings& Settings) {
  CheckPicture(Symbol, Format, Settings);
  switch (Format) {
    case TPictureFormat::pfBmp: WriteBmp(Sink, SymbolRasterPicture(Symbol, Settings)); return;
    case TPictureFormat::pfJpeg: WriteJpeg(Sink, SymbolRasterPicture(Symbol, Settings)); return;
    case TPictureFormat::pfPng: WritePng(Sink, SymbolRasterPicture(Symbol, Settings)); return;
    case TPictureFormat::pfEmf:
    case TPictureFormat::pfSvg: {
      TMetafile metafile;
      // Rgb() drops the alpha, so the metafile is drawn in plain colours; WriteSvg is given
      // Settings as well, WriteEmf is not.
      SymbolToMetafile(metafile, Settings.Scale, Symbol, Settings.Background.Rgb(), Settings.Foreground.Rgb(),
                       kDrawStretchedBitmap, Settings.CornerThickness);
      if (Format == TPictureFormat::pfEmf) {
        WriteEmf(Sink, metafile);
      } else {
        WriteSvg(Sink, metafile, Settings);
      }
      return;
    }
  }
  // Every case above returns, so only a Format value without a case gets here.
  throw std::logic_error("Unreachable");
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path,
                      const TPictureSettings& Settings) {
  const std::string extension = PictureExtension(Path.native());
  const std::optional<TPictureFormat> format = PictureFormatForExtension(extension);
  if (!format) throw EUnsupportedPictureFormat(Path, extension);
  SaveSymbolToFile(Symbol, Path, *format, Settings);
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, TPictureFormat Format,
                      const TPictureSettings& Settings) {
  // Checked before the file is touched.
  CheckPicture(Symbol, Format, Settings);
  TReplacingFile file(Path);
  WriteSymbolPicture(file.Sink(), Symbol, Format, Settings);
  // An exception from the writer skips this call, so only a completely written picture is
  // committed.
  file.Commit();
}

void SaveSymbolToDescriptor(const TQuillexQRCode& Symbol, int Descriptor, const std::string& Name,
                            TPictureFormat Format, const TPictureSettings& Settings) {
  TDescriptorSink sink(Descriptor, Name);
  WriteSymbolPicture(sink, Symbol, Format, Settings);
  // The sink drops what it still buffers when it goes, so without this the tail of the picture
  // would be lost.
  sink.Flush();
}

void SaveSymbolToStream(const TQuillexQRCode& Symbol, std::ostream& Out, TPictureFormat Format,
                        const TPictureSettings& Settings) {
  TStreamSink sink(Out);
  WriteSymbolPicture(sink, Symbol, Format, Settings);
  // The stream may hold bytes back, so a failure such as a full disk can first show here.
  if (!Out.flush()) throw EPictureFileError("the output stream", std::make_error_code(std::errc::io_error));
}

}  // namespace korvane
