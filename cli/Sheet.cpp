/*
 * Turns a batch of texts into a PDF of label pages, and parses the paper, grid and margin
 * arguments that describe such a sheet. The run goes from cheap checks to costly ones: cell
 * geometry, caption font, reading the batch, then a pass that encodes every label to find failures
 * and the largest symbol. That symbol settles one module scale for the whole sheet, and a second
 * pass encodes the labels again and draws them. Both passes replay the same bytes, so no symbols
 * are kept between them. The output is opened only after the first pass succeeds, so a failing
 * batch leaves the destination untouched.
 */
#include "Sheet.h"

#include "Batch.h"
#include "CliMessages.h"
#include "CliOptions.h"
#include "CsvBatch.h"
#include "ExitStatus.h"
#include "InputText.h"

#include "encoders/TextEncoders.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"
#include "render/drawing/QRGraphics.h"
#include "render/files/DecimalText.h"
#include "render/files/PrintableText.h"
#include "render/files/ReplacingFile.h"
#include "render/files/SaveError.h"
#include "render/writers/SheetPdfWriter.h"
#include "render/writers/TrueTypeFont.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace korvane::cli {

namespace {

// A number of millimetres at or above 0 with nothing before or after it.
std::optional<double> ParseMillimetres(std::string_view Text) {
  double value = 0;
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, value);
  // The sign is tested apart from the value because "-0" parses to a zero that is not below 0.
  // from_chars also accepts "inf" and "nan", which isfinite turns away, and ptr short of the end
  // means trailing characters, as in "10 ".
  if (Text.empty() || Text.front() == '-' || Text.front() == '+' || ec != std::errc() || ptr != end ||
      !std::isfinite(value) || value < 0 || value > 10000) {
    return std::nullopt;
  }
  return value;
}

std::string Millimetres(double Value) { return DecimalText(std::floor(Value * 10 + 1e-6) / 10, 1); }

// The characters of Text, a lone surrogate as U+FFFD.
std::u32string Characters(const std::u16string& Text) {
  std::u32string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (IsSurrogatePairAt(Text, i)) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of i below skips the low half, which would otherwise come out as a lone
      // surrogate.
      out += static_cast<char32_t>(0x10000 + ((Text[i] - 0xD800) << 10) + (Text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(Text[i]) || IsLowSurrogate(Text[i])) {
      out += U'\uFFFD';
    } else {
      out += Text[i];
    }
  }
  return out;
}

// The batch as messages name it.
std::string BatchName(const std::string& Path) { return Path == "-" ? "standard input" : QuotedPath(Path); }

// The batch's bytes, read whole; the exit status when it cannot be read.
std::optional<int> ReadBatch(const std::string& Path, std::string& Bytes) {
  const bool standardInput = Path == "-";
  const std::string name = BatchName(Path);
  const int fd = standardInput ? STDIN_FILENO : ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Say("cannot read " + name + ": " + std::strerror(errno));
    return kExitFailure;
  }
  // Closes the file on each way out, but not standard input, which gets -1 here because this
  // function did not open it. It runs at the return, after the message for a failed read has been
  // made from errno.
  struct TCloseAtEnd {
    int Fd;
    ~TCloseAtEnd() {
      if (Fd >= 0) ::close(Fd);
    }
  } closeAtEnd{standardInput ? -1 : fd};
  const TReadResult result = ReadAll(fd, kMaxInputBytes, Bytes);
  if (result == TReadResult::Failed) {
    Say("cannot read " + name + ": " + std::strerror(errno));
    return kExitFailure;
  }
  if (result == TReadResult::TooLarge) {
    return UsageError("the batch holds more than " + std::string(kMaxInputSize) + " (" +
                      std::to_string(kMaxInputBytes) + " bytes): split it into smaller sheets");
  }
  return std::nullopt;
}

// The labels of a sheet, read from the batch's bytes as often as the sheet
// needs them: a line each, or with --csv a record each. Nothing is kept of
// a label once the next is read.
class TLabels final {
public:
  TLabels(const std::string& Bytes, std::optional<TCsvLabels> Records) : FBytes(Bytes), FRecords(std::move(Records)) {
    Rewind();
  }

  // Must run before the first Next, which is why the constructor calls it: without records, FLines
  // is empty until then. Building a new reader also drops whatever the old one had buffered. The
  // reader's callback holds this, so the object must stay where it is while it is in use.
  void Rewind() {
    if (FRecords) return FRecords->Rewind();
    FOffset = 0;
    FLine = 0;
    FLines.emplace(
        [this](char* Buffer, std::size_t Size) -> std::ptrdiff_t {
          // At the end of the bytes this is 0, so the callback reports the end of input as read
          // does.
          const std::size_t n = std::min(Size, FBytes.size() - FOffset);
          std::memcpy(Buffer, FBytes.data() + FOffset, n);
          FOffset += n;
          return static_cast<std::ptrdiff_t>(n);
        },
        kMaxInputBytes);
  }

  // The next label into Label; false after the last.
  bool Next(TLabelRecord& Label) {
    if (FRecords) return FRecords->Next(Label);
    // ReadBatch lets in no more than kMaxInputBytes, the same limit the reader was given, so the
    // flag is not looked at.
    bool tooLong = false;
    if (FLines->Next(Label.Text, tooLong) != TLineReader::TResult::Line) return false;
    Label.Line = ++FLine;
    // A plain line has no caption of its own. Clearing the field makes RunSheet fall back on the
    // label's text, even when the caller reuses one record for all labels.
    Label.Caption.reset();
    return true;
  }

private:
  const std::string& FBytes;
  std::optional<TCsvLabels> FRecords;
  std::optional<TLineReader> FLines;
  std::size_t FOffset = 0;
  std::size_t FLine = 0;
};

// Encodes Line into Symbol; why it cannot be, or nothing.
std::optional<std::string> Encode(const TCliOptions& Options, TQuillexQRCode& Symbol, const std::string& Line,
                                  std::u16string& Text) {
  // The encoding does not depend on the label here, so an empty text is enough to ask for it; 0 is
  // the automatic choice.
  const std::int32_t encoding = Options.SymbolSettings(u"").Encoding.value_or(0);
  const TInputCheck check = CheckInput(Line, Options.Bytes, encoding);
  if (!check.Valid) {
    return "not valid UTF-8 (invalid byte sequence at byte offset " + std::to_string(check.BadOffset) + ")";
  }
  if (check.TooLong) return TooManyBytes(Options.Level, std::nullopt, false);
  std::size_t badOffset = 0;
  Text.clear();
  // The result can be ignored because CheckInput has already found the bytes valid. Text is the
  // caller's buffer: after a success it holds the decoded label, which the second pass of RunSheet
  // uses as the default caption. After an earlier return it still holds what was there before.
  TextOfBytes(Line, Options.Bytes, Text, badOffset);
  try {
    Symbol.Apply(Options.SymbolSettings(Text));
  } catch (const EQRMatrixTooLarge&) {
    // The message is made from Symbol itself, so it has to be built before the symbol is applied
    // to another text. Other exceptions pass through to the caller.
    return TooManyBytes(Symbol, false);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TPaperSize> PaperSizeByName(std::string_view Name) {
  // Lowers only the letters of Name, so Word must be given in lower case. The cast matters because
  // tolower is undefined for a negative char.
  const auto is = [&](std::string_view Word) {
    return Name.size() == Word.size() && std::equal(Name.begin(), Name.end(), Word.begin(), [](char A, char B) {
             return std::tolower(static_cast<unsigned char>(A)) == B;
           });
  };
  if (is("a4")) return kPaperA4;
  if (is("letter")) return kPaperLetter;
  if (!Name.ends_with("mm")) return std::nullopt;
  const std::string_view size = Name.substr(0, Name.size() - 2);
  // Splits at the first x: "100x150mm" gives 100 and 150. A second x ends up in the height, where
  // ParseMillimetres refuses it, and so does a missing number on either side.
  const std::size_t by = size.find_first_of("xX");
  if (by == std::string_view::npos) return std::nullopt;
  const auto width = ParseMillimetres(size.substr(0, by));
  const auto height = ParseMillimetres(size.substr(by + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > kMaxPaperSide || *height > kMaxPaperSide) {
    return std::nullopt;
  }
  return TPaperSize{*width, *height};
}

std::optional<TGrid> ParseGrid(std::string_view Text) {
  const std::size_t by = Text.find_first_of("xX");
  if (by == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view Digits) -> std::optional<std::int32_t> {
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), value);
    // Too large a number for 32 bits sets ec, and anything after the digits leaves ptr short of
    // the end: in "3x8x2" the rows are read from "8x2", which is refused.
    if (Digits.empty() || ec != std::errc() || ptr != Digits.data() + Digits.size() || value < 1 ||
        value > kMaxGridCells) {
      return std::nullopt;
    }
    return value;
  };
  const auto columns = number(Text.substr(0, by));
  const auto rows = number(Text.substr(by + 1));
  if (!columns || !rows) return std::nullopt;
  return TGrid{*columns, *rows};
}

std::optional<TSheetMargins> ParseMargins(std::string_view Text) {
  std::vector<double> values;
  for (std::size_t at = 0;;) {
    const std::size_t comma = Text.find(',', at);
    // For the last piece comma is npos, which as a length means the rest of the text. "10,"
    // therefore ends in an empty piece and is refused, as an empty argument is.
    const auto value = ParseMillimetres(Text.substr(at, comma == std::string_view::npos ? comma : comma - at));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  // One value stands for all four sides. Two or three values, as in "5,5", are refused rather than
  // spread over the sides.
  if (values.size() == 1) return TSheetMargins{values[0], values[0], values[0], values[0]};
  if (values.size() == 4) return TSheetMargins{values[0], values[1], values[2], values[3]};
  return std::nullopt;
}

// Picture, Sheet, Grid and BatchPath are dereferenced unchecked, so the options must have them set
// before this is called. The result is the exit status.
int RunSheet(const TCliOptions& Options) {
  const TPictureOutput& picture = *Options.Picture;
  const TSheetSettings sheet{.Paper = *Options.Sheet,
                             .Margins = Options.Margins.value_or(TSheetMargins{}),
                             .Columns = Options.Grid->Columns,
                             .Rows = Options.Grid->Rows,
                             .Dpi = picture.Dpi,
                             .Captions = Options.Caption};
  const TSheetLayout layout(sheet);
  const std::string paper = Millimetres(sheet.Paper.Width) + " x " + Millimetres(sheet.Paper.Height) + " mm";
  const TSheetRect cell = layout.Cell(0);
  if (cell.Width <= 0 || cell.Height <= 0) {
    return UsageError("--margins leave no room on the paper (" + paper + "): make them smaller");
  }
  const std::string cellSize = Millimetres(cell.Width / kPointsPerMillimetre) + " x " +
                               Millimetres(cell.Height / kPointsPerMillimetre) + " mm" +
                               (sheet.Captions ? " with a caption line" : "");
  const std::string dots = " at one dot a module (--dpi " + std::to_string(sheet.Dpi) + ")";
  // A symbol of version v has 17 + 4v modules a side, and the quiet zone adds its width on both:
  // version 1 with a quiet zone of 4 gives 21 + 8 = 29. Checking this size first refuses a
  // hopeless grid before the batch is read, which may mean waiting on standard input.
  const std::int32_t smallest = 17 + 4 * Options.MinVersion + 2 * Options.QuietZone;
  if (LargestFittingScale(smallest, smallest, picture.Corner, layout.RoomWidth(), layout.RoomHeight()) == 0) {
    return UsageError("--grid " + std::to_string(sheet.Columns) + "x" + std::to_string(sheet.Rows) + " on " + paper +
                      " leaves cells of " + cellSize + ", too small for the smallest symbol (" +
                      std::to_string(smallest) + " modules a side with the quiet zone)" + dots +
                      ": use fewer columns or rows, smaller margins or a higher --dpi");
  }

  // Set only when captions are wanted, so later tests of font also tell whether to draw them. The
  // PDF writer gets a pointer to it, so it has to outlive the writing.
  std::optional<TTrueTypeFont> font;
  if (Options.Caption) {
    try {
      font.emplace(TTrueTypeFont::FromFile(std::string(kCaptionFontPath)));
    } catch (const ETrueTypeFontError& e) {
      Say(std::string("cannot use the caption font: ") + e.what() + " (Debian package fonts-dejavu-core)");
      return kExitFailure;
    }
  }

  std::string bytes;
  if (const auto failed = ReadBatch(*Options.BatchPath, bytes)) return *failed;
  // The labels: a line each, or with --csv a record each.
  std::optional<TCsvLabels> records;
  if (Options.Csv) {
    auto plan = TCsvLabels::Plan(bytes, Options.DataColumn, Options.CaptionColumn, BatchName(*Options.BatchPath),
                                 DetectCsvDialect(bytes, Options.CsvDelimiter, Options.CsvCharset));
    if (const auto* message = std::get_if<std::string>(&plan)) return UsageError(*message);
    records.emplace(std::move(std::get<TCsvLabels>(plan)));
  }
  TLabels labels(bytes, std::move(records));

  // The first pass: every line encodes, and the largest symbol.
  TQuillexQRCode symbol;
  RegisterTextEncoders(symbol);
  std::u16string text;
  bool anyFailed = false;
  std::size_t count = 0;
  std::size_t largest = 0;  // its line
  std::int32_t largestSide = 0;
  TLabelRecord label;
  for (; labels.Next(label); ++count) {
    // A failure does not end the loop, so one run reports every bad label. Since the comparison
    // below is strict, the first of several equally large symbols is the one named in messages.
    if (const auto failure = Encode(Options, symbol, label.Text, text)) {
      Say("line " + std::to_string(label.Line) + ": " + Sentence(*failure));
      anyFailed = true;
    } else if (std::max(symbol.Columns(), symbol.Rows()) > largestSide) {
      largest = label.Line;
      largestSide = std::max(symbol.Columns(), symbol.Rows());
    }
    std::size_t badOffset = 0;
    // Decoding overwrites text, which this pass no longer needs once the label is encoded. A label
    // can be reported twice, for its symbol and for its caption.
    if (font && label.Caption && !TextOfBytes(*label.Caption, Options.Bytes, text, badOffset)) {
      Say("line " + std::to_string(label.Line) + ": " +
          Sentence("the caption is not valid UTF-8 (invalid byte sequence at byte offset " + std::to_string(badOffset) +
                   ")"));
      anyFailed = true;
    }
  }
  if (count == 0) {
    Say(Options.Csv ? "the batch has no records under its header: no sheet to write"
                    : "the batch has no lines: no sheet to write");
    return kExitFailure;
  }
  if (anyFailed) {
    Say("no sheet written: every line needs its symbol");
    return kExitFailure;
  }

  const std::string largestLine = "line " + std::to_string(largest) + ": its symbol (" + std::to_string(largestSide) +
                                  " modules a side with the quiet zone)";
  // The largest symbol sets the scale for all, so modules have one size across the sheet and
  // smaller symbols fit as well. Zero means that not even one dot a module fits.
  std::int64_t scale =
      LargestFittingScale(largestSide, largestSide, picture.Corner, layout.RoomWidth(), layout.RoomHeight());
  if (scale == 0) {
    return UsageError(largestLine + " is larger than a cell of " + cellSize + dots +
                      ": use fewer columns or rows, a higher --dpi, or a lower level or shorter lines");
  }
  if (Options.Scale) {
    // A scale asked for is used as it is or refused, never reduced silently.
    if (*Options.Scale > scale) {
      return UsageError(largestLine + " at -s " + std::to_string(*Options.Scale) + " does not fit a cell of " +
                        cellSize + " (at most -s " + std::to_string(scale) + " at --dpi " + std::to_string(sheet.Dpi) +
                        ")");
    }
    scale = *Options.Scale;
  } else if (picture.FitSide > 0) {
    const std::int64_t fitted =
        LargestFittingScale(largestSide, largestSide, picture.Corner, picture.FitSide, picture.FitSide);
    if (fitted == 0) {
      return UsageError(largestLine + " does not fit into --size " + EscapeNonPrintable(*Options.Size, '\'') +
                        " at one dot a module (--dpi " + std::to_string(sheet.Dpi) + ")");
    }
    // Both the cell and --size must hold the symbol: if the cell allows 12 dots a module and
    // --size allows 9, the scale is 9.
    scale = std::min(scale, fitted);
  }

  // The second pass: the pages.
  const TPictureSettings settings{
      static_cast<std::int32_t>(scale), picture.Corner, picture.Foreground, picture.Background, sheet.Dpi, 0};
  const auto write = [&](TByteSink& Sink) {
    TSheetPdfWriter writer(Sink, layout.PageWidth(), layout.PageHeight(), font ? &*font : nullptr);
    TMetafile metafile;
    // The first pass left the labels at their end; without this the loop would find none.
    labels.Rewind();
    for (std::size_t i = 0; labels.Next(label); ++i) {
      // Turns the page before the first label of each further page: with 24 cells, at i = 24 and
      // 48. The test for i > 0 keeps the first page from being left blank.
      if (i > 0 && i % layout.CellsPerPage() == 0) writer.NextPage();
      // These same bytes encoded in the first pass, so a failure here is unexpected. Throwing
      // leaves before Finish and Commit.
      if (const auto failure = Encode(Options, symbol, label.Text, text)) throw std::runtime_error(*failure);
      // Without a corner line every unit of the picture can be a module: the
      // same drawing in shorter numbers.
      const std::int32_t unit = settings.CornerThickness == 0 ? settings.Scale : 1;
      SymbolToMetafile(metafile, settings.Scale / unit, symbol, settings.Background, settings.Foreground,
                       kDrawRectangles, settings.CornerThickness);
      // Back to dots, which Place expects whatever the unit; widened first so that the product is
      // computed in 64 bits.
      const std::int64_t width = std::int64_t{metafile.Width()} * unit;
      const std::int64_t height = std::int64_t{metafile.Height()} * unit;
      const TDotPoint at = layout.Place(i, width, height);
      writer.AddPicture(metafile, layout.Points(at.X), layout.Points(at.Y), layout.Points(unit));
      if (font) {
        // Without a caption of its own the label shows its text, which Encode left in text.
        // Nothing may overwrite text between that call and this point.
        if (label.Caption) {
          std::size_t badOffset = 0;
          TextOfBytes(*label.Caption, Options.Bytes, text, badOffset);
        }
        const TSheetRect place = layout.Cell(i);
        // The caption is fitted to the cell less an inset on both sides, and centred on the cell
        // rather than on the symbol.
        writer.AddCaption(FittedCaption(*font, Characters(text), kCaptionSize, place.Width - 2 * kCaptionInset),
                          place.Left + place.Width / 2, layout.CaptionBaseline(at.Y, height), kCaptionSize);
      }
    }
    writer.Finish();
  };
  try {
    if (picture.ToStandardOutput()) {
      TDescriptorSink sink(STDOUT_FILENO, std::string("standard output"));
      write(sink);
      sink.Flush();
    } else {
      TReplacingFile file(picture.Path);
      write(file.Sink());
      // Reached only when write has returned, so an exception while drawing leaves the file
      // uncommitted.
      file.Commit();
    }
  } catch (const ESaveError& e) {
    // Only a failure to write becomes an exit status here; other kinds go on to the caller as the
    // original exception.
    if (e.Kind() != TSaveErrorKind::CannotWrite) throw;
    return WriteFailed(e);
  }
  return kExitSuccess;
}

}  // namespace korvane::cli
