#pragma once

#include "Types.h"

#include <cstdint>

namespace korvane {

// A grid of byte cells, at most 177 x 177 (a version 40 symbol). Cell (x, y)
// is column x from the left, row y from the top, stored as CellRows()[y][x].
//
//   cell value   0 light    1 dark    255 empty (GetCell reports -1)
//
// No cell operation checks its coordinates.
class TByteMatrix final {
public:
  // Raises EQRMatrixTooLarge when an extent exceeds 177; every cell starts 0.
  TByteMatrix(std::int32_t ColumnCount, std::int32_t RowCount);

  std::int32_t GetCell(std::int32_t X, std::int32_t Y) const {
    const std::uint8_t v = FCells[static_cast<std::size_t>(Y)][static_cast<std::size_t>(X)];
    return v == 255 ? -1 : v;
  }
  void SetCell(std::int32_t X, std::int32_t Y, bool Value) {
    FCells[static_cast<std::size_t>(Y)][static_cast<std::size_t>(X)] = Value ? 1 : 0;
  }
  // Stores the low 8 bits of Value.
  void SetCell(std::int32_t X, std::int32_t Y, std::int32_t Value) {
    FCells[static_cast<std::size_t>(Y)][static_cast<std::size_t>(X)] = static_cast<std::uint8_t>(Value);
  }
  void Fill(std::uint8_t Value);
  // The ColumnCount cells of row Y, for writing a whole row at once.
  std::uint8_t* RowCells(std::int32_t Y) { return FCells[static_cast<std::size_t>(Y)].data(); }

  const T2DByteArray& CellRows() const { return FCells; }
  std::int32_t ColumnCount() const { return FColumnCount; }
  std::int32_t RowCount() const { return FRowCount; }

  static constexpr std::int32_t MaxSide = 177;

private:
  T2DByteArray FCells;
  std::int32_t FColumnCount;
  std::int32_t FRowCount;
};

}  // namespace korvane
