#pragma once

// Whether a picture of a symbol reads back: the picture is decoded by a
// real reader (QrDecoder.h) and what it gives must be exactly the data the
// symbol carries, segment by segment (ReadsAs).
//
// A picture file in a raster format (BMP, JPEG, PNG) is read back as it was
// written, so that what the format does to it (a JPEG's artefacts) counts;
// a vector picture (EMF, SVG) describes the raster that SymbolGreyImage
// draws, pixel for pixel at its dot size (the one --size fits, as the
// writers do), and that raster is checked. A picture wider or higher than
// kMaxCheckedSide is checked at a smaller whole number of pixels a module
// (readers give up on pictures of some thousands of pixels a side, and the
// check's memory stays small): a vector picture drawn so
// (CheckedPictureSettings), a raster file read and then reduced by a whole
// factor of its dot size (ReducedForReading); a black-and-white lossless
// raster file (BMP, PNG) of an even dot size is read at 2 pixels a module
// (kCheckedModulePixels).
//
// Some symbols are not checked at all (NotCheckedReason): a Micro QR symbol
// when the reader reads none, a raster file of more pixels than the picture
// readers take (kMaxReadPixels).

#include "GreyImage.h"

#include "qrcode/QuillexQRCode.h"
#include "render/drawing/PictureSettings.h"
#include "render/writers/PictureFormats.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The largest side, in pixels, of a picture as it is checked.
inline constexpr std::int32_t kMaxCheckedSide = 2048;

// Whether Reading, what a reader gives back for one symbol read with
// TQrPayload::Bytes, is the data of Segments (TSymbolInfo::SegmentData):
// segment after segment, the bytes of a numeric, alphanumeric or byte
// segment; for a Kanji segment its Shift JIS bytes or its text in UTF-8;
// for a byte segment after an ECI designator its bytes or, for the
// character sets ISO-8859-1 (ECI 3) and UTF-8 (ECI 26), its text in UTF-8
// (a reader that knows the character set gives the text, one that does not
// the bytes).
bool ReadsAs(std::string_view Reading, const std::vector<TSegmentData>& Segments);

// The bytes of the symbol's data segments one after the other, as a reader
// that gives bytes reads them.
std::string SymbolPayload(const TQuillexQRCode& Symbol);

// The picture of Symbol that a save with Settings writes (FitSide settled
// as the writers settle it), in grey, every colour shown over white:
// transparent parts take the white of paper.
TGreyImage SymbolGreyImage(const TQuillexQRCode& Symbol, const TPictureSettings& Settings);

// Settings as a picture of Symbol is checked: FitSide settled, and a dot
// size that makes the picture wider than kMaxCheckedSide brought down to
// the largest that keeps it within (to 1 at least), the corner line in
// proportion.
TPictureSettings CheckedPictureSettings(const TQuillexQRCode& Symbol, const TPictureSettings& Settings);

// The most pixels a module of a black-and-white lossless raster file (BMP,
// PNG) of an even dot size is read at: its squares are uniform, so the
// reduced picture is the one drawn at that dot size, and the reader's
// search, which takes the time of a check, goes over a quarter of the
// pixels of the default 4. An odd dot size is read as written (at 1 pixel
// a module zbar misses symbols it reads at 3), and so are other colours:
// zbar reads a pale symbol at 2 pixels a module that it gives up on at 4.
inline constexpr std::int32_t kCheckedModulePixels = 2;

// Image, a picture drawn at Scale pixels a module with a margin of Corner
// pixels, reduced for reading when it is wider or higher than
// kMaxCheckedSide or has more than MostModulePixels pixels a module: each
// square of k x k pixels (k the smallest factor of Scale that brings the
// picture within both, else Scale) made one pixel of their mean grey, the
// squares laid on the modules (the first Corner % k pixels of each side
// left out), so that a module stays a whole number of pixels. A picture
// within both is given back as it is.
TGreyImage ReducedForReading(const TGreyImage& Image, std::int32_t Scale, std::int32_t Corner,
                             std::int32_t MostModulePixels = kMaxDotSize);

enum class TReadbackVerdict : std::uint8_t {
  Readable,    // the reader found the symbol, and only it
  Unreadable,  // it did not
  NotChecked,  // the picture was not read (NotCheckedReason)
};

struct TReadback {
  TReadbackVerdict Verdict = TReadbackVerdict::Unreadable;
  std::vector<std::string> Found;  // what the reader found, in bytes
  std::string Reason;              // why it was not checked
  bool Readable() const { return Verdict == TReadbackVerdict::Readable; }
};

// Why a picture of Symbol in Format with Settings is not checked, or
// nothing when it is: "the QR Code reader reads no Micro QR" where the
// reader (ReaderReadsMicroQr) does not; "the picture is larger than the
// picture readers take (W x H pixels)" for a raster format of more pixels
// than kMaxReadPixels. The window's readability mark and the tool's
// --verify ask here.
std::optional<std::string> NotCheckedReason(const TQuillexQRCode& Symbol, TPictureFormat Format,
                                            const TPictureSettings& Settings);

// Checks Image against Symbol.
TReadback CheckReadback(const TGreyImage& Image, const TQuillexQRCode& Symbol);
// Checks the picture of Symbol with Settings, as SymbolGreyImage draws it
// at CheckedPictureSettings (not checked: Micro QR the reader does not read).
TReadback CheckSymbolPicture(const TQuillexQRCode& Symbol, const TPictureSettings& Settings);
// Checks a picture written in Format with Settings: a raster file read from
// Path, or for a vector format the picture it describes. Raises
// std::system_error when the file cannot be read and EPictureReadError
// (PictureReader.h) when it is not a picture that can be read.
TReadback CheckPictureFile(const std::filesystem::path& Path, TPictureFormat Format, const TQuillexQRCode& Symbol,
                           const TPictureSettings& Settings);
// The same for the bytes of a picture that went elsewhere (standard output).
TReadback CheckPictureBytes(const std::vector<std::uint8_t>& File, TPictureFormat Format, const TQuillexQRCode& Symbol,
                            const TPictureSettings& Settings);

// Whether Format's files are read back from their bytes (BMP, JPEG, PNG).
bool ReadsBackFromFile(TPictureFormat Format);

}  // namespace korvane
