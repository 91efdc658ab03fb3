#pragma once

#include "ByteMatrix.h"
#include "DataMode.h"
#include "Version.h"

#include <cstdint>
#include <memory>

namespace korvane {

// The encoded-symbol record that one encoding fills: mode, the record's own
// copy of the level, version, mask and the final matrix. The pipeline sets
// the mode, version and mask fields directly.
class TQRCode final {
public:
  TQRCode() = default;

  // Replaces the level copy with a new copy of Level.
  void AssignLevel(const TErrorCorrectionLevel& Level);
  // Takes ownership of Matrix, freeing the one held before.
  void AssignMatrix(std::unique_ptr<TByteMatrix> Matrix) { FModules = std::move(Matrix); }

  TDataMode FEncodingMode = TDataMode::dmTerminator;
  std::unique_ptr<TErrorCorrectionLevel> FCorrectionLevel;  // none until AssignLevel
  bool FMicro = false;                                      // Micro QR: FSymbolVersion 1..4 is M1..M4
  std::int32_t FSymbolVersion = -1;                         // 1..40, -1 while not set
  std::int32_t FMask = -1;                                  // 0..7, -1 while not set
  std::unique_ptr<TByteMatrix> FModules;                    // none until AssignMatrix
};

}  // namespace korvane
