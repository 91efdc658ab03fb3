#pragma once

// Reading picture files into grey pictures (GreyImage.h): BMP (1, 4, 8, 24
// and 32 bits a pixel, uncompressed, either row order), JPEG (libjpeg) and
// PNG (libpng, any kind). Transparent pixels are shown over white, as on
// paper. The format is told by the file's first bytes, not by its name.
// libjpeg and libpng are opened when the first picture of theirs is read;
// without them, reading one raises EPictureReadError saying which to install.

#include "GreyImage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

// The most pixels a picture may have to be read: 2^28, a picture of 16384 x
// 16384 (a quarter of a GiB in grey).
inline constexpr std::int64_t kMaxReadPixels = std::int64_t{1} << 28;

enum class TReadFormat : std::uint8_t { rfBmp, rfJpeg, rfPng };

// A picture that cannot be read; the message says why, without naming the
// file ("not a PNG, BMP or JPEG picture", "libpng: ...").
class EPictureReadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The format the bytes start like, if any.
std::optional<TReadFormat> SniffPictureFormat(const std::vector<std::uint8_t>& File);

// Each raises EPictureReadError for bytes it cannot read, or for a picture
// of more than kMaxReadPixels.
TGreyImage ReadBmp(const std::vector<std::uint8_t>& File);
TGreyImage ReadJpeg(const std::vector<std::uint8_t>& File);
TGreyImage ReadPng(const std::vector<std::uint8_t>& File);
// Whichever of the three the bytes are.
TGreyImage ReadPicture(const std::vector<std::uint8_t>& File);

// The bytes of a file; raises std::system_error naming the system's reason.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& Path);

}  // namespace korvane
