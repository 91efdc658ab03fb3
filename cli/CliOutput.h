#pragma once

// What korvane-cli prints for a symbol: the module grid as text or as
// Unicode half blocks, or a short account of what was encoded.

#include "qrcode/QuillexQRCode.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane::cli {

// The grid with its quiet zone, one line per row: '#' dark, '.' light.
std::string RenderTxt(const TQuillexQRCode& Symbol);

// The grid with its quiet zone, two rows per line: U+2580 upper half dark,
// U+2584 lower half dark, U+2588 both dark, a space for both light. An odd
// last row is drawn as upper halves. LightOnDark swaps the roles: the blocks
// stand for the light modules (for --fg lighter than --bg).
std::string RenderUtf8(const TQuillexQRCode& Symbol, bool LightOnDark = false);

// "key: value" lines for the last successful update: version, level,
// modules (side without quiet zone), mask, mode, encoding (the index the
// encoder settled on), segments (SegmentList), bits ("180 of 224": the bits
// the data take of the data bits the version holds) and filtered (the text
// result, last).
std::string FormatInfo(const TQuillexQRCode& Symbol);

// The segments in order, each as its mode and count: "ECI 26, byte 14,
// numeric 40" ("none" for a symbol with no segment).
std::string SegmentList(const std::vector<TSegment>& Segments);

// The name of a data mode in lower case: numeric, alphanumeric, byte, ...
std::string_view ModeName(TDataMode Mode);

}  // namespace korvane::cli
