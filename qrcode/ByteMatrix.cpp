#include "ByteMatrix.h"

#include "Exceptions.h"

#include <algorithm>

namespace korvane {

TByteMatrix::TByteMatrix(std::int32_t ColumnCount, std::int32_t RowCount)
    : FColumnCount(ColumnCount), FRowCount(RowCount) {
  if (ColumnCount > MaxSide || RowCount > MaxSide) throw EQRMatrixTooLarge();
  // Negative extents are outside the contract; they make an empty matrix.
  FColumnCount = std::max(ColumnCount, 0);
  FRowCount = std::max(RowCount, 0);
  FCells.assign(static_cast<std::size_t>(FRowCount), TByteArray(static_cast<std::size_t>(FColumnCount), 0));
}

void TByteMatrix::Fill(std::uint8_t Value) {
  for (auto& row : FCells) std::fill(row.begin(), row.end(), Value);
}

}  // namespace korvane
