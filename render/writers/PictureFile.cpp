/*
 * Turns an encoded symbol and its picture settings into a picture written to a file, a descriptor
 * or a stream. The save functions all end in WriteSymbolPicture, which checks the request, settles
 * a side to fit into a dot size, and hands a format's writer either a raster picture or a
 * metafile. The saves to a path run the same checks before they open anything, so a refused
 * request leaves the disk alone. They commit the replacing file last, once the writer has
 * returned.
 */
#include "PictureFile.h"

#include "BmpWriter.h"
#include "EmfWriter.h"
#include "JpegWriter.h"
#include "PdfWriter.h"
#include "PngWriter.h"
#include "SvgWriter.h"

#include "render/drawing/Metafile.h"
#include "render/drawing/QRGraphics.h"
#include "render/files/ReplacingFile.h"
#include "render/files/SaveError.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace korvane {

namespace {

// Raises std::invalid_argument for a colour with an alpha below 255 in a
// format without alpha.
void CheckPictureFormat(TPictureFormat Format, const TPictureSettings& Settings) {
  // Either colour is enough to refuse, even if the other is opaque.
  if (!PictureFormatHasAlpha(Format) && (!Settings.Foreground.Opaque() || !Settings.Background.Opaque())) {
    throw std::invalid_argument(std::string(PictureFormatName(Format)) + " pictures have no transparency: only " +
                                WordList(PictureFormatNames(&TPictureFormatInfo::HasAlpha), " and ") +
                                " take colours with an alpha below FF");
  }
}

// Settings as Format takes them: a side to fit in inches only where the
// format's size is a length.
TPictureSettings SettingsForFormat(TPictureFormat Format, const TPictureSettings& Settings) {
  TPictureSettings settings = Settings;
  // Left set, FitInches would raise a dot size of 0 or 1 to 2 in FittedPictureSettings, and a
  // pixel format could then exceed FitSide instead of being refused.
  if (!PictureFormatDrawnToSize(Format)) settings.FitInches = 0;
  return settings;
}

// What every picture needs, checked before anything is written.
void CheckPicture(const TQuillexQRCode& Symbol, TPictureFormat Format, const TPictureSettings& Settings) {
  CheckPictureSettings(Settings);
  // Tested before the fit, which would otherwise report a symbol of 0 modules as one that does not
  // fit. The fit at the end is run only for what it raises; its result is dropped.
  if (Symbol.Rows() <= 0 || Symbol.Columns() <= 0) {
    throw ESaveError(TSaveErrorKind::NothingToSave, "There is no symbol to save: nothing has been encoded yet");
  }
  CheckPictureFormat(Format, Settings);
  (void)FittedPictureSettings(Symbol, SettingsForFormat(Format, Settings));
}

}  // namespace

TPictureSettings FittedPictureSettings(const TQuillexQRCode& Symbol, const TPictureSettings& Settings) {
  if (Settings.FitSide <= 0) return Settings;
  // The longer side decides, so the shorter one fits too.
  const std::int64_t modules = std::max(Symbol.Rows(), Symbol.Columns());
  const std::int64_t room = std::int64_t{Settings.FitSide} - 2 * std::int64_t{Settings.CornerThickness};
  // Division rounds down: 33 modules with FitSide 300 and corner 5 have room for 290 pixels, so
  // the scale is 8 and the side 33 * 8 + 10 = 274. No room or no modules gives 0, which also
  // avoids dividing by zero.
  std::int64_t scale = modules > 0 && room > 0 ? room / modules : 0;
  // Drawn to a length, any dot size gives the size asked: the one nearest
  // to the fit, but 2 at least, the least at which a reader checks the
  // picture drawn (--verify; at 1 a module zbar finds no symbol).
  if (Settings.FitInches > 0) scale = std::clamp<std::int64_t>(scale, 2, kMaxDotSize);
  const std::string asked = "a picture of at most " + std::to_string(Settings.FitSide) + " pixels a side (at " +
                            std::to_string(Settings.Dpi) + " pixels per inch)";
  if (scale < kMinDotSize) {
    throw std::out_of_range("The symbol's " + std::to_string(modules) + " modules a side do not fit into " + asked +
                            " at one pixel a module: ask for a larger size or a higher resolution");
  }
  // For example, 21 modules filling 3000 pixels without a corner margin need 142 pixels each.
  if (scale > kMaxDotSize) {
    throw std::out_of_range("Filling " + asked + " needs " + std::to_string(scale) + " pixels a module, more than " +
                            std::to_string(kMaxDotSize) + ": ask for a higher resolution or a smaller size");
  }
  TPictureSettings fitted = Settings;
  fitted.Scale = static_cast<std::int32_t>(scale);
  // A FitSide of 0 marks the settings as settled: fitting them again returns them unchanged.
  // FitInches stays for the writers that draw to a length.
  fitted.FitSide = 0;
  return fitted;
}

void WriteSymbolPicture(TByteSink& Sink, const TQuillexQRCode& Symbol, TPictureFormat Format,
                        const TPictureSettings& Requested) {
  // Repeated for the path saves, but the only check that descriptor and stream saves get.
  CheckPicture(Symbol, Format, Requested);
  const TPictureSettings settings = FittedPictureSettings(Symbol, SettingsForFormat(Format, Requested));
  switch (Format) {
    case TPictureFormat::pfBmp: WriteBmp(Sink, SymbolRasterPicture(Symbol, settings)); return;
    case TPictureFormat::pfJpeg: WriteJpeg(Sink, SymbolRasterPicture(Symbol, settings)); return;
    case TPictureFormat::pfPng: WritePng(Sink, SymbolRasterPicture(Symbol, settings)); return;
    case TPictureFormat::pfEmf:
    case TPictureFormat::pfSvg:
    case TPictureFormat::pfPdf:
    case TPictureFormat::pfEps: {
      TMetafile metafile;
      // One metafile serves the four vector formats; the EMF writer alone is not given the
      // settings.
      SymbolToMetafile(metafile, settings.Scale, Symbol, settings.Background, settings.Foreground, kDrawRectangles,
                       settings.CornerThickness);
      if (Format == TPictureFormat::pfEmf) {
        WriteEmf(Sink, metafile);
      } else if (Format == TPictureFormat::pfSvg) {
        WriteSvg(Sink, metafile, settings);
      } else if (Format == TPictureFormat::pfPdf) {
        WritePdf(Sink, metafile, settings);
      } else {
        WriteEps(Sink, metafile, settings);
      }
      return;
    }
  }
  // Reached only when Format holds a value outside the enumerators above.
  throw std::logic_error("Unreachable");
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path,
                      const TPictureSettings& Settings) {
  const std::string extension = PictureExtension(Path.native());
  const std::optional<TPictureFormat> format = PictureFormatForExtension(extension);
  if (!format) throw UnsupportedExtensionError(Path, extension);
  SaveSymbolToFile(Symbol, Path, *format, Settings);
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, TPictureFormat Format,
                      const TPictureSettings& Settings) {
  // Checked before the file is touched.
  CheckPicture(Symbol, Format, Settings);
  TReplacingFile file(Path);
  WriteSymbolPicture(file.Sink(), Symbol, Format, Settings);
  // Skipped when the writer raises, so an incomplete picture is never committed.
  file.Commit();
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, TSaveTarget Target,
                      TPictureFormat Format, const TPictureSettings& Settings) {
  CheckPicture(Symbol, Format, Settings);
  // Target is moved from here and must not be used afterwards.
  TReplacingFile file(Path, std::move(Target));
  WriteSymbolPicture(file.Sink(), Symbol, Format, Settings);
  file.Commit();
}

void SaveSymbolToDescriptor(const TQuillexQRCode& Symbol, int Descriptor, const std::string& Name,
                            TPictureFormat Format, const TPictureSettings& Settings) {
  TDescriptorSink sink(Descriptor, Name);
  WriteSymbolPicture(sink, Symbol, Format, Settings);
  sink.Flush();
}

void SaveSymbolToStream(const TQuillexQRCode& Symbol, std::ostream& Out, TPictureFormat Format,
                        const TPictureSettings& Settings) {
  TStreamSink sink(Out);
  WriteSymbolPicture(sink, Symbol, Format, Settings);
  // The stream's state also shows a write that failed earlier, not just this flush. It carries no
  // system error, hence the general io_error.
  if (!Out.flush()) {
    throw ESaveError::CannotWrite(std::string("the output stream"), std::make_error_code(std::errc::io_error));
  }
}

}  // namespace korvane
