#pragma once

// Test support: turning a module grid into a grey picture and reading QR
// symbols back out of a picture with zbar (through the programs' own reader,
// readback/QrDecoder.h).

#include "readback/GreyImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvane::test {

// An 8-bit grey picture, row by row, one byte a pixel: 0 is black, 255 white
// (the programs' own, readback/GreyImage.h).
using korvane::TGreyImage;

// Light modules drawn around the grid by RenderGrey.
inline constexpr int kQuietZoneModules = 4;

// Draws a square grid of Size x Size modules, IsDark(x, y) telling which are
// dark, with a light quiet zone of kQuietZoneModules on every side and
// PixelsPerModule x PixelsPerModule pixels for each module.
TGreyImage RenderGrey(int Size, const std::function<bool(int x, int y)>& IsDark, int PixelsPerModule = 4);
// The same for a grid stored as rows: Grid[y][x], dark = true. Rows must all
// be as long as there are rows.
TGreyImage RenderGrey(const std::vector<std::vector<bool>>& Grid, int PixelsPerModule = 4);

// Scans a grey picture for QR symbols and returns the payload of every one
// found, in the order zbar reports them. Only QR Code is enabled, and zbar is
// told to hand the payload back as the raw bytes of the symbol's segments
// instead of converting them to UTF-8 text, so each string holds exactly the
// bytes that were encoded (ECI designators are not part of the payload).
std::vector<std::string> DecodeWithZbar(const std::vector<std::uint8_t>& Grey, int Width, int Height);
std::vector<std::string> DecodeWithZbar(const TGreyImage& Image);

// The same, with zbar converting each symbol to UTF-8 text as a reader shows
// it: byte segments by their ECI designator (or zbar's guess without one),
// Kanji segments from Shift JIS.
std::vector<std::string> DecodeTextWithZbar(const TGreyImage& Image);

}  // namespace korvane::test
