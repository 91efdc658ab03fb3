#pragma once

// Reading picture files into grey pictures (GreyImage.h): BMP (1, 4, 8, 24
// and 32 bits a pixel, uncompressed, either row order), JPEG (libjpeg) and
// PNG (libpng, any kind). Transparent pixels are shown over white, as on
// paper. The format is told by the file's first bytes, not by its name.
// libjpeg and libpng are opened when the first picture of theirs is read;
// without them, reading one raises EPictureReadError saying which to install.
//
// Every reader keeps to a TReadBudget (ReadBudget.h): the picture's pixels
// and sides, libjpeg's working memory and scans, a deadline and a stop the
// caller may request, checked between rows and scans. The defaults are the
// programs' budget for pictures from anywhere.

#include "GreyImage.h"
#include "ReadBudget.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

enum class TReadFormat : std::uint8_t { rfBmp, rfJpeg, rfPng };

// The format the bytes start like, if any.
std::optional<TReadFormat> SniffPictureFormat(const std::vector<std::uint8_t>& File);

// Each raises EPictureReadError for bytes it cannot read or a picture over
// the budget (EReadStopped when stopped).
TGreyImage ReadBmp(const std::vector<std::uint8_t>& File, const TReadBudget& Budget = {});
TGreyImage ReadJpeg(const std::vector<std::uint8_t>& File, const TReadBudget& Budget = {});
TGreyImage ReadPng(const std::vector<std::uint8_t>& File, const TReadBudget& Budget = {});
// Whichever of the three the bytes are.
TGreyImage ReadPicture(const std::vector<std::uint8_t>& File, const TReadBudget& Budget = {});

// The bytes of a file; raises std::system_error naming the system's reason.
// A file of more than MaxBytes (a regular file by its size, anything else
// once that many have come: /dev/zero, a pipe) raises EPictureReadError.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& Path, std::size_t MaxBytes = SIZE_MAX);
// The same for an open descriptor (standard input), which is left open.
std::vector<std::uint8_t> ReadDescriptorBytes(int Descriptor, std::size_t MaxBytes = SIZE_MAX);

}  // namespace korvane
