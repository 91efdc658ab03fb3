#pragma once

// Rows (or columns) of a finished symbol packed as bits, so that the mask
// penalty rules can look at 64 cells per operation. Bit x of a line is
// cell x of it; a set bit is a dark cell.

#include "ByteMatrix.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace korvane::detail {

// One line of up to 256 cells; bits at or above the line's length are 0.
struct TBitLine {
  std::array<std::uint64_t, 4> W{};

  bool Get(std::int32_t i) const { return (W[static_cast<std::size_t>(i) >> 6] >> (i & 63)) & 1u; }
  void Set(std::int32_t i) { W[static_cast<std::size_t>(i) >> 6] |= std::uint64_t{1} << (i & 63); }
  void Assign(std::int32_t i, bool dark) {
    const std::uint64_t bit = std::uint64_t{1} << (i & 63);
    auto& w = W[static_cast<std::size_t>(i) >> 6];
    w = dark ? (w | bit) : (w & ~bit);
  }

  // Bit i of the result is bit i + k of this line.
  TBitLine Shr(std::int32_t k) const {
    TBitLine r;
    const std::size_t words = static_cast<std::size_t>(k) >> 6;
    const int bits = k & 63;
    for (std::size_t i = 0; i + words < 4; ++i) {
      std::uint64_t v = W[i + words] >> bits;
      if (bits != 0 && i + words + 1 < 4) v |= W[i + words + 1] << (64 - bits);
      r.W[i] = v;
    }
    return r;
  }
  // Bit i of the result is bit i - k of this line.
  TBitLine Shl(std::int32_t k) const {
    TBitLine r;
    const std::size_t words = static_cast<std::size_t>(k) >> 6;
    const int bits = k & 63;
    for (std::size_t i = words; i < 4; ++i) {
      std::uint64_t v = W[i - words] << bits;
      if (bits != 0 && i > words) v |= W[i - words - 1] >> (64 - bits);
      r.W[i] = v;
    }
    return r;
  }
  friend TBitLine operator&(TBitLine a, const TBitLine& b) {
    for (std::size_t i = 0; i < 4; ++i) a.W[i] &= b.W[i];
    return a;
  }
  friend TBitLine operator|(TBitLine a, const TBitLine& b) {
    for (std::size_t i = 0; i < 4; ++i) a.W[i] |= b.W[i];
    return a;
  }
  friend TBitLine operator^(TBitLine a, const TBitLine& b) {
    for (std::size_t i = 0; i < 4; ++i) a.W[i] ^= b.W[i];
    return a;
  }
  TBitLine operator~() const {
    TBitLine r;
    for (std::size_t i = 0; i < 4; ++i) r.W[i] = ~W[i];
    return r;
  }
  std::int32_t Count() const {
    std::int32_t n = 0;
    for (const auto w : W) n += std::popcount(w);
    return n;
  }
  // A line whose bits 0 .. n-1 are set.
  static TBitLine Ones(std::int32_t n) {
    TBitLine r;
    for (std::int32_t i = 0; i < n; ++i) r.Set(i);
    return r;
  }
};

// The rows and the columns of a matrix as bit lines; cells that are not 1
// count as light.
struct TPackedSymbol {
  std::int32_t ColumnCount = 0;  // the length of each row
  std::int32_t RowCount = 0;     // the length of each column
  std::vector<TBitLine> Rows;
  std::vector<TBitLine> Columns;

  explicit TPackedSymbol(const TByteMatrix& Matrix)
      : ColumnCount(Matrix.ColumnCount()), RowCount(Matrix.RowCount()) {
    const T2DByteArray& cells = Matrix.CellRows();
    Rows.resize(static_cast<std::size_t>(RowCount));
    Columns.resize(static_cast<std::size_t>(ColumnCount));
    for (std::size_t y = 0; y < cells.size(); ++y) {
      const TByteArray& row = cells[y];
      for (std::size_t x = 0; x < row.size(); ++x) {
        if (row[x] == 1) {
          Rows[y].Set(static_cast<std::int32_t>(x));
          Columns[x].Set(static_cast<std::int32_t>(y));
        }
      }
    }
  }
};

}  // namespace korvane::detail
