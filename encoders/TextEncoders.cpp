/*
 * Ties three encoding indices to two encoder factories.
 */
#include "TextEncoders.h"

namespace korvane {

void RegisterTextEncoders(TQuillexQRCode& Symbol) {
  Symbol.RegisterEncoder(kWin1251Encoding, &CreateWin1251Encoder);
  // Same factory as index 7; ECIAssignment tells them apart by index.
  Symbol.RegisterEncoder(kWin1251ECIEncoding, &CreateWin1251Encoder);
  Symbol.RegisterEncoder(kURLEncoding, &CreateURLEncoder);
}

}  // namespace korvane
