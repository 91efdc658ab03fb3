#pragma once

// Rows (or columns) of a finished symbol packed as bits, so that the mask
// penalty rules can look at 64 cells per operation. Bit x of a line is
// cell x of it; a set bit is a dark cell.

#include "ByteMatrix.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace korvane::detail {

// One line of up to 64 * Words cells; bits at or above the line's length
// are 0. The rules pick the fewest words that hold a line of the symbol.
template <std::size_t Words>
struct TBitLine {
  std::array<std::uint64_t, Words> W{};

  bool Get(std::int32_t i) const { return (W[static_cast<std::size_t>(i) >> 6] >> (i & 63)) & 1u; }
  void Set(std::int32_t i) { W[static_cast<std::size_t>(i) >> 6] |= std::uint64_t{1} << (i & 63); }
  // Sets bit i when dark, without a branch.
  void SetIf(std::int32_t i, bool dark) { W[static_cast<std::size_t>(i) >> 6] |= std::uint64_t{dark} << (i & 63); }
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
    for (std::size_t i = 0; i + words < Words; ++i) {
      std::uint64_t v = W[i + words] >> bits;
      if (bits != 0 && i + words + 1 < Words) v |= W[i + words + 1] << (64 - bits);
      r.W[i] = v;
    }
    return r;
  }
  // Bit i of the result is bit i - k of this line.
  TBitLine Shl(std::int32_t k) const {
    TBitLine r;
    const std::size_t words = static_cast<std::size_t>(k) >> 6;
    const int bits = k & 63;
    for (std::size_t i = words; i < Words; ++i) {
      std::uint64_t v = W[i - words] << bits;
      if (bits != 0 && i > words) v |= W[i - words - 1] >> (64 - bits);
      r.W[i] = v;
    }
    return r;
  }
  friend TBitLine operator&(TBitLine a, const TBitLine& b) {
    for (std::size_t i = 0; i < Words; ++i) a.W[i] &= b.W[i];
    return a;
  }
  friend TBitLine operator|(TBitLine a, const TBitLine& b) {
    for (std::size_t i = 0; i < Words; ++i) a.W[i] |= b.W[i];
    return a;
  }
  friend TBitLine operator^(TBitLine a, const TBitLine& b) {
    for (std::size_t i = 0; i < Words; ++i) a.W[i] ^= b.W[i];
    return a;
  }
  TBitLine operator~() const {
    TBitLine r;
    for (std::size_t i = 0; i < Words; ++i) r.W[i] = ~W[i];
    return r;
  }
  bool None() const {
    std::uint64_t any = 0;
    for (const auto w : W) any |= w;
    return any == 0;
  }
  std::int32_t Count() const {
    std::int32_t n = 0;
    for (const auto w : W) n += PopCount(w);
    return n;
  }
  // Set bits of one word, inline: the baseline x86-64 build has no popcount
  // instruction and would call a library routine for std::popcount.
  static std::int32_t PopCount(std::uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::int32_t>((v * 0x0101010101010101ull) >> 56);
  }
  // A line whose bits 0 .. n-1 are set.
  static TBitLine Ones(std::int32_t n) {
    TBitLine r;
    for (std::size_t i = 0; i < Words; ++i) {
      const std::int32_t bits = std::clamp(n - 64 * static_cast<std::int32_t>(i), 0, 64);
      r.W[i] = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    }
    return r;
  }
};

// The rows and the columns of a matrix as bit lines; cells that are not 1
// count as light. Both extents must fit in 64 * Words.
template <std::size_t Words>
struct TPackedSymbol {
  using TLine = TBitLine<Words>;
  std::int32_t ColumnCount = 0;  // the length of each row
  std::int32_t RowCount = 0;     // the length of each column
  std::vector<TLine> Rows;
  std::vector<TLine> Columns;

  explicit TPackedSymbol(const TByteMatrix& Matrix) : ColumnCount(Matrix.ColumnCount()), RowCount(Matrix.RowCount()) {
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

// Transposes the 64 x 64 bit block in Lines: bit c of Lines[r] and bit r of
// Lines[c] change places (the blocks of ever smaller halves are swapped).
inline void Transpose64(std::array<std::uint64_t, 64>& Lines) {
  std::uint64_t mask = 0x00000000FFFFFFFFull;
  for (std::size_t half = 32; half != 0; half >>= 1, mask ^= mask << half) {
    for (std::size_t k = 0; k < 64; k = ((k | half) + 1) & ~half) {
      const std::uint64_t t = ((Lines[k] >> half) ^ Lines[k | half]) & mask;
      Lines[k | half] ^= t;
      Lines[k] ^= t << half;
    }
  }
}

// Sets Columns[x] bit y to Rows[y] bit x, for RowCount rows of ColumnCount
// cells; Columns must hold ColumnCount lines.
template <std::size_t Words>
void Transpose(const std::vector<TBitLine<Words>>& Rows, std::vector<TBitLine<Words>>& Columns, std::int32_t RowCount,
               std::int32_t ColumnCount) {
  const auto rows = static_cast<std::size_t>(RowCount);
  const auto columns = static_cast<std::size_t>(ColumnCount);
  std::array<std::uint64_t, 64> block;
  for (std::size_t rowWord = 0; rowWord < Words && 64 * rowWord < rows; ++rowWord) {
    for (std::size_t columnWord = 0; columnWord < Words && 64 * columnWord < columns; ++columnWord) {
      for (std::size_t r = 0; r < 64; ++r) {
        const std::size_t y = 64 * rowWord + r;
        block[r] = y < rows ? Rows[y].W[columnWord] : 0;
      }
      Transpose64(block);
      for (std::size_t c = 0; c < 64 && 64 * columnWord + c < columns; ++c) {
        Columns[64 * columnWord + c].W[rowWord] = block[c];
      }
    }
  }
}

// Calls f.template operator()<Words>() with the fewest words (1 to 3) that
// hold Cells cells: the side of any symbol, at most 177.
template <typename F>
decltype(auto) WithLineWords(std::int32_t Cells, F&& f) {
  if (Cells <= 64) return f.template operator()<1>();
  if (Cells <= 128) return f.template operator()<2>();
  return f.template operator()<3>();
}

}  // namespace korvane::detail
