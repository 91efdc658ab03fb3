#pragma once

// Whether a picture of a symbol reads back: the picture is decoded by a
// real reader (QrDecoder.h) and what it gives must be exactly the bytes the
// symbol holds.
//
// A picture file in a raster format (BMP, JPEG, PNG) is read back as it was
// written, so that what the format does to it (a JPEG's artefacts) counts;
// a vector picture (EMF, SVG) describes the raster that SymbolGreyImage
// draws, pixel for pixel at its dot size, and that raster is checked.

#include "GreyImage.h"

#include "qrcode/QuillexQRCode.h"
#include "render/drawing/PictureSettings.h"
#include "render/writers/PictureFormats.h"

#include <filesystem>
#include <string>
#include <vector>

namespace korvane {

// The bytes the symbol's data segment holds, as a reader gives them back:
// the filtered text's characters in numeric and alphanumeric mode, the
// encoded bytes (a byte-order mark included) in byte mode.
std::string SymbolPayload(const TQuillexQRCode& Symbol);

// The picture of Symbol that a save with Settings writes, in grey, every
// colour shown over white: transparent parts take the white of paper.
TGreyImage SymbolGreyImage(const TQuillexQRCode& Symbol, const TPictureSettings& Settings);

struct TReadback {
  bool Readable = false;           // the reader found the symbol, and only it
  std::vector<std::string> Found;  // what the reader found, in bytes
};

// Checks Image against Symbol.
TReadback CheckReadback(const TGreyImage& Image, const TQuillexQRCode& Symbol);
// Checks the picture of Symbol with Settings, as SymbolGreyImage draws it.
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
