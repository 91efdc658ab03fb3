#pragma once

// Hostile pictures made on the spot for the readers' tests: small files that
// declare much more than they hold, the way an attacker writes them.

#include "readback/GreyImage.h"

#include <cstdint>
#include <vector>

namespace korvane::test {

// A black-and-white Picture written by libpng as a PNG of ColourType
// (PNG_COLOR_TYPE_*) and BitDepth, Adam7-interlaced or not: every kind the
// readers take, each of which must read back as Picture.
std::vector<std::uint8_t> PngOfKind(const TGreyImage& Picture, int ColourType, int BitDepth, bool Interlaced);

// A progressive JPEG of Width x Height pixels and Components components
// (1 grey, 3 colour, 4 CMYK), one scan of its DC coefficients with a few
// bytes of data, then ExtraScans empty scans of the first component's AC
// coefficients. A few hundred bytes declaring up to 65535 x 65535 pixels.
std::vector<std::uint8_t> ProgressiveJpeg(int Width, int Height, int Components, int ExtraScans = 0);

// A grey PNG of Width x Height white pixels whose compressed data goes on
// for ExtraBytes zero bytes past the last row (1 MiB of them compresses to
// about a kilobyte).
std::vector<std::uint8_t> PngWithEndlessData(int Width, int Height, std::size_t ExtraBytes);

// The 54-byte BMP whose header size, 0xFFFFFFF2, wraps 14 + size to 0 in 32
// bits: 1 x 1 pixel, 32 bits a pixel, bit fields, and no pixels at all.
std::vector<std::uint8_t> BmpWithWrappingHeaderSize();

}  // namespace korvane::test
