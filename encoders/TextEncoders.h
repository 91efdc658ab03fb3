#pragma once

// The text encoders as the program offers them: TWin1251Encoder for encoding
// indices 7 and 10 and TURLEncoder for index 6, registered with a symbol
// object.

#include "encoders/URLEncoder.h"
#include "encoders/Win1251Encoder.h"

#include "qrcode/QuillexQRCode.h"

namespace korvane {

// Registers the text encoders with Symbol, as the window and korvane-cli do.
void RegisterTextEncoders(TQuillexQRCode& Symbol);

}  // namespace korvane
