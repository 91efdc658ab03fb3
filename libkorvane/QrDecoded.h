#pragma once

// What the C interface (qr_c.cpp) shares with qr.cpp, not exported: the
// encoding of a text already decoded from UTF-8. The C interface decodes it
// itself, once, to tell invalid UTF-8 apart with the offset of its first
// bad byte; Encode decodes and calls this.

#include "qr.h"

#include <string>

namespace korvane::qr {

// Encode for Text; raises what Encode raises but for the UTF-8 check.
// Hidden in the shared library: it has no KORVANE_QR_API mark.
Symbol EncodeDecoded(std::u16string Text, const Options& Settings);

}  // namespace korvane::qr
