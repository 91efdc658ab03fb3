#pragma once

// Decimal numbers as the files are written: the same characters whatever
// locale the process runs in. printf, streams and std::to_string(double)
// follow LC_NUMERIC, which puts a comma before the decimals in Russian and
// German, where PDF, PostScript and SVG want a point; std::to_chars never
// looks at the locale. Every writer that puts a number with decimals into a
// file, and every message that shows one, goes through this.

#include <string>

namespace korvane {

// Value in fixed notation with at most Decimals decimals (0 to 17),
// correctly rounded, trailing zeros and a trailing point dropped, and "-0"
// written "0": "181.5", "0.7529", "2".
std::string DecimalText(double Value, int Decimals);

}  // namespace korvane
