// Mask choice of TEncoder: the four penalty rules and the trial of all
// eight masks. The rules see a finished symbol, every cell 0 or 1; they work
// on its rows and columns packed as bits.

#include "Encoder.h"
#include "MatrixUtil.h"
#include "PackedRows.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <limits>

namespace korvane {

namespace {

using detail::TBitLine;
using detail::TPackedSymbol;

// Rule 1 over lines of the given length: a run of L >= 5 equal cells costs
// 3 + (L - 5). Counted as 1 for every cell that ends five equal cells, plus
// 2 for every run that reaches five.
std::int32_t RunsOf(const std::vector<TBitLine>& lines, std::int32_t length) {
  if (length < 5) return 0;
  const TBitLine ends = TBitLine::Ones(length) & ~TBitLine::Ones(4);  // cells 4 .. length-1
  std::int32_t penalty = 0;
  for (const TBitLine& line : lines) {
    const TBitLine same = ~(line ^ line.Shl(1));  // cell equals the one before it
    const TBitLine five = same & same.Shl(1) & same.Shl(2) & same.Shl(3) & ends;
    penalty += five.Count() + 2 * (five & ~five.Shl(1)).Count();
  }
  return penalty;
}

// Rule 2: 3 for every 2 x 2 square of equal cells.
std::int32_t BlocksOf(const TPackedSymbol& s) {
  const TBitLine inside = TBitLine::Ones(s.ColumnCount - 1);
  std::int32_t squares = 0;
  for (std::size_t y = 0; y + 1 < s.Rows.size(); ++y) {
    const TBitLine& top = s.Rows[y];
    const TBitLine same = ~(top ^ s.Rows[y + 1]);  // cell above equals cell below
    const TBitLine alongTop = ~(top ^ top.Shr(1));  // cell equals its right neighbour
    squares += (same & same.Shr(1) & alongTop & inside).Count();
  }
  return 3 * squares;
}

// Rule 3 over lines of the given length: 1 0 1 1 1 0 1 starting at x, with
// cells x+7 .. x+10 light or else cells x-4 .. x-1 light, all inside the
// line: 40 per start cell.
std::int32_t FinderLikeOf(const std::vector<TBitLine>& lines, std::int32_t length) {
  if (length < 7) return 0;
  const TBitLine starts = TBitLine::Ones(length - 6);
  const TBitLine roomAfter = length >= 11 ? TBitLine::Ones(length - 10) : TBitLine();
  const TBitLine roomBefore = ~TBitLine::Ones(4) & starts;
  std::int32_t hits = 0;
  for (const TBitLine& line : lines) {
    const TBitLine light = ~line;
    const TBitLine pattern = line & light.Shr(1) & line.Shr(2) & line.Shr(3) & line.Shr(4) &
                             light.Shr(5) & line.Shr(6) & starts;
    if ((pattern.W[0] | pattern.W[1] | pattern.W[2] | pattern.W[3]) == 0) continue;
    const TBitLine after = light.Shr(7) & light.Shr(8) & light.Shr(9) & light.Shr(10) & roomAfter;
    const TBitLine before = light.Shl(1) & light.Shl(2) & light.Shl(3) & light.Shl(4) & roomBefore;
    hits += (pattern & (after | before)).Count();
  }
  return 40 * hits;
}

// Rule 4: 10 for every whole 5 % step by which the dark share lies away
// from one half.
std::int32_t BalanceOf(const TPackedSymbol& s) {
  std::int64_t dark = 0;
  for (const TBitLine& row : s.Rows) dark += row.Count();
  const std::int64_t total = std::int64_t{s.RowCount} * s.ColumnCount;
  if (total == 0) return 0;
  return static_cast<std::int32_t>(10 * (std::llabs(20 * dark - 10 * total) / total));
}

std::int32_t PenaltyOf(const TPackedSymbol& s) {
  return RunsOf(s.Rows, s.ColumnCount) + RunsOf(s.Columns, s.RowCount) + BlocksOf(s) +
         FinderLikeOf(s.Rows, s.ColumnCount) + FinderLikeOf(s.Columns, s.RowCount) + BalanceOf(s);
}

}  // namespace

std::int32_t TEncoder::SelectMask(const TBitArray& Bits, const TErrorCorrectionLevel& Level,
                                  std::int32_t Version, TByteMatrix& Matrix) {
  // The eight trial symbols differ only in which data cells are inverted and
  // in their format information. Place the function patterns and the
  // unmasked data once; each trial is then that symbol, packed as bits, with
  // the mask's cells inverted and the mask's format bits written: the same
  // symbol BuildMatrix makes with that mask.
  TMatrixUtil util;
  util.ClearToEmpty(Matrix);
  util.PlaceFunctionPatterns(Version, Matrix);
  util.PlaceFormatInfo(Level, 0, Matrix);
  util.PlaceVersionInfo(Version, Matrix);
  const std::vector<TMatrixUtil::TCell> cells = TMatrixUtil::DataCellsInWalkOrder(Matrix);
  const auto bitCount = static_cast<std::size_t>(Bits.BitCount());
  for (std::size_t k = 0; k < cells.size(); ++k) {
    Matrix.SetCell(cells[k].X, cells[k].Y, k < bitCount && Bits.GetBit(static_cast<std::int32_t>(k)));
  }
  const std::int32_t n = Matrix.ColumnCount();
  const TPackedSymbol unmasked(Matrix);
  std::vector<TBitLine> dataRows(static_cast<std::size_t>(n));
  std::vector<TBitLine> dataColumns(static_cast<std::size_t>(n));
  for (const TMatrixUtil::TCell c : cells) {
    dataRows[c.Y].Set(c.X);
    dataColumns[c.X].Set(c.Y);
  }
  const auto formatCells = TMatrixUtil::FormatInfoCellsFor(n);

  TPackedSymbol trial = unmasked;
  std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
  std::int32_t chosen = -1;
  for (std::int32_t mask = 0; mask < 8; ++mask) {
    // A mask repeats every 12 rows and every 12 columns.
    std::array<TBitLine, 12> rowPattern;
    std::array<TBitLine, 12> columnPattern;
    for (std::int32_t i = 0; i < 12; ++i) {
      for (std::int32_t j = 0; j < n; ++j) {
        if (TMatrixUtil::MaskCondition(mask, j, i)) rowPattern[static_cast<std::size_t>(i)].Set(j);
        if (TMatrixUtil::MaskCondition(mask, i, j)) columnPattern[static_cast<std::size_t>(i)].Set(j);
      }
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      trial.Rows[i] = unmasked.Rows[i] ^ (rowPattern[i % 12] & dataRows[i]);
      trial.Columns[i] = unmasked.Columns[i] ^ (columnPattern[i % 12] & dataColumns[i]);
    }
    TBitArray format;
    util.FormatInfoBits(Level, mask, format);
    for (std::size_t k = 0; k < formatCells.size(); ++k) {
      const TMatrixUtil::TCell c = formatCells[k];
      trial.Rows[c.Y].Assign(c.X, format.GetBit(14 - static_cast<std::int32_t>(k % 15)));
      trial.Columns[c.X].Assign(c.Y, format.GetBit(14 - static_cast<std::int32_t>(k % 15)));
    }
    const std::int32_t penalty = PenaltyOf(trial);
    if (penalty < lowest) {  // strict: ties go to the lower mask
      lowest = penalty;
      chosen = mask;
    }
  }
  // Leave the last trial in the working matrix, as a build with mask 7.
  for (const TMatrixUtil::TCell c : cells) {
    if (TMatrixUtil::MaskCondition(7, c.X, c.Y)) Matrix.SetCell(c.X, c.Y, Matrix.GetCell(c.X, c.Y) == 0);
  }
  util.PlaceFormatInfo(Level, 7, Matrix);
  return chosen;
}

std::int32_t TEncoder::MaskPenalty(const TByteMatrix& Matrix) { return PenaltyOf(TPackedSymbol(Matrix)); }

std::int32_t TEncoder::RunPenalty(const TByteMatrix& Matrix) {
  return LineRunPenalty(Matrix, true) + LineRunPenalty(Matrix, false);
}

std::int32_t TEncoder::LineRunPenalty(const TByteMatrix& Matrix, bool Horizontal) {
  const TPackedSymbol s(Matrix);
  return Horizontal ? RunsOf(s.Rows, s.ColumnCount) : RunsOf(s.Columns, s.RowCount);
}

std::int32_t TEncoder::BlockPenalty(const TByteMatrix& Matrix) { return BlocksOf(TPackedSymbol(Matrix)); }

std::int32_t TEncoder::FinderLikePenalty(const TByteMatrix& Matrix) {
  const TPackedSymbol s(Matrix);
  return FinderLikeOf(s.Rows, s.ColumnCount) + FinderLikeOf(s.Columns, s.RowCount);
}

std::int32_t TEncoder::BalancePenalty(const TByteMatrix& Matrix) { return BalanceOf(TPackedSymbol(Matrix)); }

}  // namespace korvane
