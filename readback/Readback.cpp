/*
 * Tells whether a symbol can be read back from its picture, by decoding the picture and comparing
 * the payload with the symbol's segments. BMP, JPEG and PNG files are read and scaled down where
 * needed; for other formats the symbol is drawn anew into a grey picture from the same settings.
 * Both ways end in CheckReadback, which compares and gives the verdict. Reasons for not checking
 * are asked for first, before a picture is read or drawn, and come back as a verdict of their own.
 */
#include "Readback.h"

#include "PictureReader.h"
#include "QrDecoder.h"

#include "qrcode/KanjiTable.h"
#include "qrcode/Utf8.h"
#include "render/drawing/Bitmap.h"
#include "render/drawing/QRGraphics.h"
#include "render/drawing/RasterPicture.h"
#include "render/writers/PictureFile.h"

#include <algorithm>

namespace korvane {

namespace {

// Why the reader cannot read Symbol at all, if it cannot.
std::optional<std::string> SymbolNotRead(const TQuillexQRCode& Symbol) {
  if (Symbol.Micro() && !ReaderReadsMicroQr()) return "the QR Code reader reads no Micro QR";
  return std::nullopt;
}

// The verdict "not checked" for Reason.
TReadback NotChecked(std::string Reason) {
  TReadback result;
  result.Verdict = TReadbackVerdict::NotChecked;
  result.Reason = std::move(Reason);
  return result;
}

std::string AsString(const TByteArray& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

// The segment's text in UTF-8, for the segments a reader may give as text:
// Kanji, and bytes after a designator of ISO-8859-1 or UTF-8. Nothing for
// the others, and for bytes that are not the text of their character set.
std::optional<std::string> SegmentTextUtf8(const TSegmentData& Segment) {
  std::u16string text;
  if (Segment.Mode == TDataMode::dmKanji) {
    for (std::size_t i = 0; i + 1 < Segment.Bytes.size(); i += 2) {
      const auto code = static_cast<std::uint16_t>(Segment.Bytes[i] << 8 | Segment.Bytes[i + 1]);
      const char16_t c = KanjiCharacter(KanjiValueOfShiftJis(code));
      if (c == 0) return std::nullopt;
      text.push_back(c);
    }
  } else if (Segment.Mode == TDataMode::dmByte && Segment.ECI == kECILatin1) {
    // ISO-8859-1 bytes equal their Unicode code points, so widening is enough: 0xE9 becomes
    // U+00E9, two bytes in UTF-8.
    text.assign(Segment.Bytes.begin(), Segment.Bytes.end());
  } else if (Segment.Mode == TDataMode::dmByte && Segment.ECI == kECIUtf8) {
    const std::string bytes = AsString(Segment.Bytes);
    if (!FromUtf8(bytes, text)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return ToUtf8(text);
}

// The reader's grey picture of a raster file: read, and reduced when large;
// a black-and-white lossless one (BMP, PNG) of an even dot size also to
// kCheckedModulePixels a module (an odd one would come to 1, where zbar
// misses some symbols that it reads at 3; with other colours the reader's
// thresholds decide, and they differ between sizes).
TGreyImage ReadForChecking(const std::vector<std::uint8_t>& File, TPictureFormat Format, const TQuillexQRCode& Symbol,
                           const TPictureSettings& Settings) {
  const TPictureSettings written = FittedPictureSettings(Symbol, Settings);
  const bool lossless = Format == TPictureFormat::pfBmp || Format == TPictureFormat::pfPng;
  const bool even = written.Scale % kCheckedModulePixels == 0;
  // Colours are compared after laying them over white, as the picture readers show them, so
  // transparency is judged as it will be read.
  const auto grey = [](const TColor& C) { return GreyOverWhite(C.Red, C.Green, C.Blue, C.Alpha); };
  const bool blackAndWhite = grey(written.Foreground) == 0 && grey(written.Background) == 255;
  return ReducedForReading(ReadPicture(File), written.Scale, written.CornerThickness,
                           lossless && even && blackAndWhite ? kCheckedModulePixels : kMaxDotSize);
}

}  // namespace

// Follows every way of splitting Reading at once, since a reader may give one segment as raw bytes
// and the next as UTF-8. For the segments "A" and the ISO-8859-1 byte 0xE9, the reading 41 C3 A9
// leads from position 0 to 1 and then to 3, its end, so it matches; 41 E9 matches too.
bool ReadsAs(std::string_view Reading, const std::vector<TSegmentData>& Segments) {
  // Where in Reading the segments so far can end, each read either way.
  std::vector<bool> ends(Reading.size() + 1, false);
  ends[0] = true;
  for (const TSegmentData& segment : Segments) {
    std::vector<std::string> forms{AsString(segment.Bytes)};
    if (const auto text = SegmentTextUtf8(segment); text && *text != forms.front()) forms.push_back(*text);
    std::vector<bool> next(ends.size(), false);
    for (std::size_t at = 0; at < ends.size(); ++at) {
      if (!ends[at]) continue;
      for (const std::string& form : forms) {
        // A match cannot run past the end of Reading, so the index stays inside next.
        if (Reading.substr(at).starts_with(form)) next[at + form.size()] = true;
      }
    }
    ends = std::move(next);
  }
  // True only if the last segment ends exactly where Reading does; with no segments, only an empty
  // reading passes.
  return ends.back();
}

std::string SymbolPayload(const TQuillexQRCode& Symbol) {
  std::string payload;
  for (const TSegmentData& segment : Symbol.SymbolInfo().SegmentData) payload += AsString(segment.Bytes);
  return payload;
}

TGreyImage SymbolGreyImage(const TQuillexQRCode& Symbol, const TPictureSettings& Settings) {
  CheckPictureSettings(Settings);
  const TRasterPicture picture = SymbolRasterPicture(Symbol, FittedPictureSettings(Symbol, Settings));
  TGreyImage image;
  image.Width = picture.Width;
  image.Height = picture.Height;
  image.Pixels.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
  const auto grey = [](const TColor& c) { return GreyOverWhite(c.Red, c.Green, c.Blue, c.Alpha); };
  // The picture is monochrome: bit 0 the foreground, bit 1 the background.
  const std::uint8_t shade[2] = {grey(picture.Foreground), grey(picture.Background)};
  // Drawn band by band, so the bitmap need not hold the whole picture. With 250 rows and bands of
  // 100 the last one has 50.
  const std::int32_t bandRows = BandRowCount(picture);
  TBitmap band;
  for (std::int32_t first = 0; first < picture.Height; first += bandRows) {
    const std::int32_t rows = std::min(bandRows, picture.Height - first);
    picture.DrawBand(band, first, rows);
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::uint8_t* line = band.ScanLine(y);
      std::uint8_t* out = image.Pixels.data() + static_cast<std::size_t>(first + y) * picture.Width;
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
      for (std::int32_t x = 0; x < picture.Width; ++x) out[x] = shade[line[x / 8] >> (7 - x % 8) & 1];
    }
  }
  return image;
}

// Lowers the dot size one step at a time until the longer side fits kMaxCheckedSide, stopping at 1
// even if it still does not.
TPictureSettings CheckedPictureSettings(const TQuillexQRCode& Symbol, const TPictureSettings& Settings) {
  const TPictureSettings written = FittedPictureSettings(Symbol, Settings);
  TPictureSettings picture = written;
  const std::int32_t modules = std::max(Symbol.Rows(), Symbol.Columns());
  while (picture.Scale > 1 && modules * picture.Scale + 2 * picture.CornerThickness > kMaxCheckedSide) {
    --picture.Scale;
    // Taken from the written sizes each time, so rounding does not add up: a corner of 16 at dot
    // size 8 is 12 at 6. A corner that was there stays at least 1.
    picture.CornerThickness =
        written.CornerThickness == 0 ? 0 : std::max(1, written.CornerThickness * picture.Scale / written.Scale);
  }
  return picture;
}

// Averages squares of k x k pixels into one, with k a divisor of the dot size so that each square
// stays inside one module.
TGreyImage ReducedForReading(const TGreyImage& Image, std::int32_t Scale, std::int32_t Corner,
                             std::int32_t MostModulePixels) {
  // Whether squares of F x F pixels leave a picture within both bounds.
  const auto fits = [&](std::int32_t F) {
    // Dropping Corner % F pixels at the left and top puts the squares' edges on the modules'
    // edges: with Scale 6, Corner 4 and F 3 one pixel is skipped, squares start at 1, 4, 7 and 10,
    // and modules at 4 and 10.
    const std::int32_t skip = Corner % F;
    return (Image.Width - skip) / F <= kMaxCheckedSide && (Image.Height - skip) / F <= kMaxCheckedSide &&
           Scale / F <= MostModulePixels;
  };
  if (fits(1)) return Image;
  // Used when no smaller divisor fits: one pixel a module, whatever the bounds say. A dot size of
  // 1 or less gives 1 and leaves the picture as it is.
  std::int32_t k = std::max(Scale, 1);
  // Smallest divisor first, to keep the most pixels a module: a dot size of 12 tries 2, 3, 4 and
  // 6.
  for (std::int32_t f = 2; f < Scale; ++f) {
    if (Scale % f == 0 && fits(f)) {
      k = f;
      break;
    }
  }
  if (k == 1) return Image;
  const std::int32_t skip = Corner % k;
  TGreyImage reduced;
  reduced.Width = std::max(1, (Image.Width - skip) / k);
  reduced.Height = std::max(1, (Image.Height - skip) / k);
  reduced.Pixels.assign(static_cast<std::size_t>(reduced.Width) * static_cast<std::size_t>(reduced.Height), 255);
  // The sums of one row of squares, then their means.
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(reduced.Width));
  const std::uint32_t area = static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(k);
  for (std::int32_t y = 0; y < reduced.Height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (std::int32_t dy = 0; dy < k && skip + y * k + dy < Image.Height; ++dy) {
      const std::uint8_t* row =
          Image.Pixels.data() + static_cast<std::size_t>(skip + y * k + dy) * static_cast<std::size_t>(Image.Width);
      // Whole squares, then a last one cut by the picture's edge (only
      // where the picture is narrower than a square).
      const std::int32_t whole = std::min(reduced.Width, (Image.Width - skip) / k);
      const std::uint8_t* square = row + skip;
      if (k == 2) {  // the usual case (4 pixels a module read at 2): a loop the compiler widens
        for (std::int32_t x = 0; x < whole; ++x) {
          sums[static_cast<std::size_t>(x)] += std::uint32_t{square[2 * x]} + square[2 * x + 1];
        }
      } else {
        for (std::int32_t x = 0; x < whole; ++x, square += k) {
          std::uint32_t sum = 0;
          for (std::int32_t dx = 0; dx < k; ++dx) sum += square[dx];
          sums[static_cast<std::size_t>(x)] += sum;
        }
      }
      for (std::int32_t x = whole; x < reduced.Width; ++x) {
        square = row + skip + static_cast<std::ptrdiff_t>(x) * k;
        const std::int32_t width = std::max(0, std::min(k, Image.Width - skip - x * k));
        for (std::int32_t dx = 0; dx < width; ++dx) sums[static_cast<std::size_t>(x)] += square[dx];
      }
    }
    std::uint8_t* out = reduced.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(reduced.Width);
    for (std::int32_t x = 0; x < reduced.Width; ++x) {
      // Half the area is added to round to nearest: for k = 2 a sum of 510 gives 512 / 4 = 128,
      // and white, 1020, stays 255.
      out[x] = static_cast<std::uint8_t>((sums[static_cast<std::size_t>(x)] + area / 2) / area);
    }
  }
  return reduced;
}

// Works out the size before a file is opened. With 177 modules a side, dots of 100 and no corner
// it is 17700 x 17700, or 313290000 pixels, over the 268435456 allowed.
std::optional<std::string> NotCheckedReason(const TQuillexQRCode& Symbol, TPictureFormat Format,
                                            const TPictureSettings& Settings) {
  if (auto reason = SymbolNotRead(Symbol)) return reason;
  if (ReadsBackFromFile(Format)) {
    const TPictureSettings written = FittedPictureSettings(Symbol, Settings);
    const std::int64_t width = std::int64_t{Symbol.Columns()} * written.Scale + 2 * written.CornerThickness;
    const std::int64_t height = std::int64_t{Symbol.Rows()} * written.Scale + 2 * written.CornerThickness;
    if (width * height > kMaxReadPixels) {
      return "the picture is larger than the picture readers take (" + std::to_string(width) + " x " +
             std::to_string(height) + " pixels; at most " + std::to_string(kMaxReadPixels) + ")";
    }
  }
  return std::nullopt;
}

TReadback CheckReadback(const TGreyImage& Image, const TQuillexQRCode& Symbol) {
  if (auto reason = SymbolNotRead(Symbol)) return NotChecked(std::move(*reason));
  TReadback result;
  // Dark on light is the default polarity, so the picture is not searched inverted.
  result.Found = DecodeQrSymbols(Image, TQrPayload::Bytes);
  // Exactly one symbol must be found: a second one makes the picture Unreadable even if the first
  // is right.
  const bool readable = result.Found.size() == 1 && ReadsAs(result.Found.front(), Symbol.SymbolInfo().SegmentData);
  result.Verdict = readable ? TReadbackVerdict::Readable : TReadbackVerdict::Unreadable;
  return result;
}

TReadback CheckSymbolPicture(const TQuillexQRCode& Symbol, const TPictureSettings& Settings) {
  if (auto reason = SymbolNotRead(Symbol)) return NotChecked(std::move(*reason));
  return CheckReadback(SymbolGreyImage(Symbol, CheckedPictureSettings(Symbol, Settings)), Symbol);
}

bool ReadsBackFromFile(TPictureFormat Format) {
  return Format == TPictureFormat::pfBmp || Format == TPictureFormat::pfJpeg || Format == TPictureFormat::pfPng;
}

TReadback CheckPictureFile(const std::filesystem::path& Path, TPictureFormat Format, const TQuillexQRCode& Symbol,
                           const TPictureSettings& Settings) {
  if (auto reason = NotCheckedReason(Symbol, Format, Settings)) return NotChecked(std::move(*reason));
  // The verdict then concerns a fresh drawing of the symbol, not the bytes of the file.
  if (!ReadsBackFromFile(Format)) return CheckSymbolPicture(Symbol, Settings);
  return CheckReadback(ReadForChecking(ReadFileBytes(Path), Format, Symbol, Settings), Symbol);
}

TReadback CheckPictureBytes(const std::vector<std::uint8_t>& File, TPictureFormat Format, const TQuillexQRCode& Symbol,
                            const TPictureSettings& Settings) {
  // As in CheckPictureFile, the reason comes first, so a picture too large is reported as
  // NotChecked rather than raised as an error by the reader.
  if (auto reason = NotCheckedReason(Symbol, Format, Settings)) return NotChecked(std::move(*reason));
  if (!ReadsBackFromFile(Format)) return CheckSymbolPicture(Symbol, Settings);
  return CheckReadback(ReadForChecking(File, Format, Symbol, Settings), Symbol);
}

}  // namespace korvane
