/*
 * Gives the record its own level, so later changes to Level don't reach it.
 */
#include "QRCode.h"

namespace korvane {

void TQRCode::AssignLevel(const TErrorCorrectionLevel& Level) {
  FCorrectionLevel = std::make_unique<TErrorCorrectionLevel>();
  FCorrectionLevel->CopyFrom(Level);
}

}  // namespace korvane
