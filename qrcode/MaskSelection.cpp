// Mask choice of TEncoder: the four penalty rules and the trial of all
// eight masks. The rules read the matrix row by row through CellRows and
// compare raw cell values.

#include "Encoder.h"
#include "MatrixUtil.h"

#include <cstdlib>
#include <limits>

namespace korvane {

std::int32_t TEncoder::SelectMask(const TBitArray& Bits, const TErrorCorrectionLevel& Level,
                                  std::int32_t Version, TByteMatrix& Matrix) {
  std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
  std::int32_t chosen = -1;
  for (std::int32_t mask = 0; mask < 8; ++mask) {
    TMatrixUtil().BuildMatrix(Bits, Level, Version, mask, Matrix);
    const std::int32_t penalty = MaskPenalty(Matrix);
    if (penalty < lowest) {  // strict: ties go to the lower mask
      lowest = penalty;
      chosen = mask;
    }
  }
  return chosen;
}

std::int32_t TEncoder::MaskPenalty(const TByteMatrix& Matrix) {
  return RunPenalty(Matrix) + BlockPenalty(Matrix) + FinderLikePenalty(Matrix) +
         BalancePenalty(Matrix);
}

std::int32_t TEncoder::RunPenalty(const TByteMatrix& Matrix) {
  return LineRunPenalty(Matrix, true) + LineRunPenalty(Matrix, false);
}

// Rule 1: a run of L >= 5 equal cells in a row or column costs 3 + (L - 5).
std::int32_t TEncoder::LineRunPenalty(const TByteMatrix& Matrix, bool Horizontal) {
  const T2DByteArray& cells = Matrix.CellRows();
  const std::size_t lines = Horizontal ? cells.size() : static_cast<std::size_t>(Matrix.ColumnCount());
  const std::size_t length = Horizontal ? static_cast<std::size_t>(Matrix.ColumnCount()) : cells.size();
  auto at = [&](std::size_t line, std::size_t i) {
    return Horizontal ? cells[line][i] : cells[i][line];
  };
  std::int32_t penalty = 0;
  for (std::size_t line = 0; line < lines; ++line) {
    std::int32_t run = 1;
    for (std::size_t i = 1; i < length; ++i) {
      if (at(line, i) == at(line, i - 1)) {
        ++run;
        if (run == 5) {
          penalty += 3;
        } else if (run > 5) {
          penalty += 1;
        }
      } else {
        run = 1;
      }
    }
  }
  return penalty;
}

// Rule 2: every 2 x 2 square of equal cells costs 3; squares may overlap.
std::int32_t TEncoder::BlockPenalty(const TByteMatrix& Matrix) {
  const T2DByteArray& cells = Matrix.CellRows();
  std::int32_t penalty = 0;
  for (std::size_t y = 0; y + 1 < cells.size(); ++y) {
    const TByteArray& row = cells[y];
    const TByteArray& next = cells[y + 1];
    for (std::size_t x = 0; x + 1 < row.size(); ++x) {
      const std::uint8_t v = row[x];
      if (v == row[x + 1] && v == next[x] && v == next[x + 1]) penalty += 3;
    }
  }
  return penalty;
}

// Rule 3: 1 0 1 1 1 0 1 with four light cells after it (or, failing that,
// before it), along a row and down a column; 40 at most once per direction
// and start cell. Cells outside the matrix do not count as light.
std::int32_t TEncoder::FinderLikePenalty(const TByteMatrix& Matrix) {
  static constexpr std::uint8_t kPattern[7] = {1, 0, 1, 1, 1, 0, 1};
  const T2DByteArray& cells = Matrix.CellRows();
  const auto n = static_cast<std::int32_t>(cells.size());
  // Cell i of the line through (x, y) in the given direction.
  auto cell = [&](bool horizontal, std::int32_t x, std::int32_t y, std::int32_t i) {
    return horizontal ? cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x + i)]
                      : cells[static_cast<std::size_t>(y + i)][static_cast<std::size_t>(x)];
  };
  auto lightRange = [&](bool horizontal, std::int32_t x, std::int32_t y, std::int32_t from,
                        std::int32_t to) {
    for (std::int32_t i = from; i <= to; ++i) {
      if (cell(horizontal, x, y, i) != 0) return false;
    }
    return true;
  };
  std::int32_t penalty = 0;
  for (std::int32_t y = 0; y < n; ++y) {
    for (std::int32_t x = 0; x < n; ++x) {
      for (const bool horizontal : {true, false}) {
        const std::int32_t pos = horizontal ? x : y;
        if (pos + 6 > n - 1) continue;
        bool match = true;
        for (std::int32_t i = 0; i < 7 && match; ++i) match = cell(horizontal, x, y, i) == kPattern[i];
        if (!match) continue;
        if ((pos + 10 <= n - 1 && lightRange(horizontal, x, y, 7, 10)) ||
            (pos >= 4 && lightRange(horizontal, x, y, -4, -1))) {
          penalty += 40;
        }
      }
    }
  }
  return penalty;
}

// Rule 4: 10 for every whole 5 % step by which the dark share lies away from
// one half.
std::int32_t TEncoder::BalancePenalty(const TByteMatrix& Matrix) {
  std::int64_t dark = 0;
  std::int64_t total = 0;
  for (const TByteArray& row : Matrix.CellRows()) {
    for (const std::uint8_t v : row) dark += v == 1;
    total += static_cast<std::int64_t>(row.size());
  }
  if (total == 0) return 0;
  const std::int64_t k = std::llabs(20 * dark - 10 * total) / total;
  return static_cast<std::int32_t>(10 * k);
}

}  // namespace korvane
