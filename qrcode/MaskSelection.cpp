// Mask choice of TEncoder: the four penalty rules and the trial of all
// eight masks. The rules see a finished symbol, every cell 0 or 1; they work
// on its rows and columns packed as bits.

#include "Encoder.h"
#include "MatrixUtil.h"
#include "PackedRows.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace korvane {

namespace {

using detail::TBitLine;
using detail::TPackedSymbol;
using detail::WithLineWords;

// Set bits of a word: portably (shifts and adds), or by the processor's
// popcount instruction, which the baseline x86-64 build may not assume; the
// mask trials use the latter where the processor has it (SelectMask).
struct TPortablePopCount {
  static std::int32_t Of(std::uint64_t v) { return TBitLine<1>::PopCount(v); }
};
struct TBuiltinPopCount {
  static std::int32_t Of(std::uint64_t v) { return __builtin_popcountll(v); }
};

template <typename TPop, std::size_t N>
std::int32_t CountOf(const TBitLine<N>& Line) {
  std::int32_t n = 0;
  for (const auto w : Line.W) n += TPop::Of(w);
  return n;
}

// The rules that look along lines (1 and 3) read the lines across them:
// word j of Across[x] holds cell x of the lines 64 j .. 64 j + 63 (bit l for
// line 64 j + l), which is how the columns of a symbol hold its rows and the
// rows its columns. A step along 64 lines at once is then the next word, not
// a shift.

// Rule 1 over LineCount lines: a run of L >= 5 equal cells costs
// 3 + (L - 5). Counted as 1 for every cell that ends five equal cells, plus
// 2 for every run that reaches five.
template <typename TPop = TPortablePopCount, std::size_t N>
std::int32_t RunsAcross(const std::vector<TBitLine<N>>& Across, std::int32_t LineCount) {
  const TBitLine<N> lanes = TBitLine<N>::Ones(LineCount);
  std::int32_t penalty = 0;
  for (std::size_t j = 0; j < N; ++j) {
    const std::uint64_t valid = lanes.W[j];
    if (valid == 0 || Across.empty()) continue;
    // same1..same3: whether cell x-1 (x-2, x-3) equals the one before it.
    std::uint64_t same1 = 0, same2 = 0, same3 = 0, fiveBefore = 0;
    std::uint64_t previous = Across[0].W[j];
    for (std::size_t x = 1; x < Across.size(); ++x) {
      const std::uint64_t cell = Across[x].W[j];
      const std::uint64_t same = ~(cell ^ previous) & valid;
      const std::uint64_t five = same & same1 & same2 & same3;  // cells x-4 .. x equal
      if (five != 0) penalty += TPop::Of(five) + 2 * TPop::Of(five & ~fiveBefore);
      fiveBefore = five;
      same3 = same2;
      same2 = same1;
      same1 = same;
      previous = cell;
    }
  }
  return penalty;
}

// Rule 2: 3 for every 2 x 2 square of equal cells.
template <typename TPop = TPortablePopCount, std::size_t N>
std::int32_t BlocksOf(const TPackedSymbol<N>& s) {
  using TLine = TBitLine<N>;
  const TLine inside = TLine::Ones(s.ColumnCount - 1);
  std::int32_t squares = 0;
  for (std::size_t y = 0; y + 1 < s.Rows.size(); ++y) {
    const TLine& top = s.Rows[y];
    const TLine same = ~(top ^ s.Rows[y + 1]);   // cell above equals cell below
    const TLine alongTop = ~(top ^ top.Shr(1));  // cell equals its right neighbour
    squares += CountOf<TPop>(same & same.Shr(1) & alongTop & inside);
  }
  return 3 * squares;
}

// Rule 3 over LineCount lines: 1 0 1 1 1 0 1 starting at cell x, with
// cells x+7 .. x+10 light or else cells x-4 .. x-1 light, all inside the
// line: 40 per start cell.
template <typename TPop = TPortablePopCount, std::size_t N>
std::int32_t FinderLikeAcross(const std::vector<TBitLine<N>>& Across, std::int32_t /*LineCount*/) {
  // Lanes past the last line hold no dark cell, so no pattern starts there.
  const std::size_t length = Across.size();
  if (length < 7) return 0;
  std::int32_t hits = 0;
  for (std::size_t j = 0; j < N; ++j) {
    const auto dark = [&Across, j](std::size_t x) { return Across[x].W[j]; };
    for (std::size_t x = 0; x + 6 < length; ++x) {
      const std::uint64_t pattern =
          dark(x) & ~dark(x + 1) & dark(x + 2) & dark(x + 3) & dark(x + 4) & ~dark(x + 5) & dark(x + 6);
      if (pattern == 0) continue;
      const std::uint64_t after = x + 10 < length ? ~(dark(x + 7) | dark(x + 8) | dark(x + 9) | dark(x + 10)) : 0;
      const std::uint64_t before = x >= 4 ? ~(dark(x - 4) | dark(x - 3) | dark(x - 2) | dark(x - 1)) : 0;
      const std::uint64_t hit = pattern & (after | before);
      if (hit != 0) hits += TPop::Of(hit);
    }
  }
  return 40 * hits;
}

// Rule 4: 10 for every whole 5 % step by which the dark share lies away
// from one half.
template <typename TPop = TPortablePopCount, std::size_t N>
std::int32_t BalanceOf(const TPackedSymbol<N>& s) {
  std::int64_t dark = 0;
  for (const auto& row : s.Rows) dark += CountOf<TPop>(row);
  const std::int64_t total = std::int64_t{s.RowCount} * s.ColumnCount;
  if (total == 0) return 0;
  return static_cast<std::int32_t>(10 * (std::llabs(20 * dark - 10 * total) / total));
}

template <typename TPop = TPortablePopCount, std::size_t N>
std::int32_t PenaltyOf(const TPackedSymbol<N>& s) {
  return RunsAcross<TPop>(s.Columns, s.RowCount) + RunsAcross<TPop>(s.Rows, s.ColumnCount) + BlocksOf<TPop>(s) +
         FinderLikeAcross<TPop>(s.Columns, s.RowCount) + FinderLikeAcross<TPop>(s.Rows, s.ColumnCount) +
         BalanceOf<TPop>(s);
}

// A version's layout packed as bits: its function patterns, and for each
// mask the data cells the layout says it inverts, as bit lines: bit x of
// MaskedRows[m][y] and bit y of MaskedColumns[m][x] are set where mask m
// inverts data cell (x, y).
template <std::size_t N>
struct TPackedLayout {
  explicit TPackedLayout(const TSymbolLayout& Layout) : Functions(Layout.Functions) {
    const auto n = static_cast<std::size_t>(Layout.Functions.ColumnCount());
    for (std::size_t mask = 0; mask < 8; ++mask) {
      MaskedRows[mask].resize(n);
      MaskedColumns[mask].resize(n);
    }
    for (std::size_t k = 0; k < Layout.DataCells.size(); ++k) {
      const TCell c = Layout.DataCells[k];
      for (std::size_t mask = 0; mask < 8; ++mask) {
        const bool inverted = (Layout.MaskedBy[k] >> mask & 1u) != 0;
        MaskedRows[mask][c.Y].SetIf(c.X, inverted);
        MaskedColumns[mask][c.X].SetIf(c.Y, inverted);
      }
    }
  }
  TPackedSymbol<N> Functions;
  std::array<std::vector<TBitLine<N>>, 8> MaskedRows;
  std::array<std::vector<TBitLine<N>>, 8> MaskedColumns;
};

template <std::size_t N, typename TPop>
std::int32_t SelectMaskPacked(const TBitArray& Bits, const TErrorCorrectionLevel& Level, std::int32_t Version,
                              TByteMatrix& Matrix) {
  // The eight trial symbols differ only in which data cells are inverted and
  // in their format information. Each trial starts from the version's
  // layout, as BuildMatrix does: the layout packed as bits with the data bits
  // placed unmasked, then the mask's data cells inverted and the mask's
  // format bits written, which gives the symbol BuildMatrix makes with that
  // mask.
  const TSymbolLayout& layout = TMatrixUtil::Layout(Version);
  const auto& packed =
      OncePerVersion<TPackedLayout<N>>(Version, [&layout](std::int32_t) { return TPackedLayout<N>(layout); });
  const std::int32_t n = TVersion::ModulesPerSideOf(Version);
  TPackedSymbol<N> unmasked = packed.Functions;
  const std::size_t placed = std::min(static_cast<std::size_t>(Bits.BitCount()), layout.DataCells.size());
  for (std::size_t k = 0; k < placed; ++k) {
    const TCell c = layout.DataCells[k];
    unmasked.Rows[c.Y].SetIf(c.X, Bits.GetBit(static_cast<std::int32_t>(k)));
  }
  // The columns are the rows transposed, 64 x 64 cells at a time.
  detail::Transpose(unmasked.Rows, unmasked.Columns, n, n);

  TPackedSymbol<N> trial = unmasked;
  const auto formatCells = TMatrixUtil::FormatInfoCellsFor(n);
  std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
  std::int32_t chosen = -1;
  for (std::int32_t mask = 0; mask < 8; ++mask) {
    const auto& maskedRows = packed.MaskedRows[static_cast<std::size_t>(mask)];
    const auto& maskedColumns = packed.MaskedColumns[static_cast<std::size_t>(mask)];
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      trial.Rows[i] = unmasked.Rows[i] ^ maskedRows[i];
      trial.Columns[i] = unmasked.Columns[i] ^ maskedColumns[i];
    }
    TMatrixUtil::ForEachFormatCell(formatCells, TMatrixUtil::FormatWord(Level, mask), [&trial](TCell c, bool dark) {
      trial.Rows[c.Y].Assign(c.X, dark);
      trial.Columns[c.X].Assign(c.Y, dark);
    });
    const std::int32_t penalty = PenaltyOf<TPop>(trial);
    if (penalty < lowest) {  // strict: ties go to the lower mask
      lowest = penalty;
      chosen = mask;
    }
  }
  // The chosen trial is the symbol: its rows go to the matrix.
  const auto& chosenRows = packed.MaskedRows[static_cast<std::size_t>(chosen)];
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) trial.Rows[i] = unmasked.Rows[i] ^ chosenRows[i];
  TMatrixUtil::ForEachFormatCell(formatCells, TMatrixUtil::FormatWord(Level, chosen),
                                 [&trial](TCell c, bool dark) { trial.Rows[c.Y].Assign(c.X, dark); });
  // Eight cells at a time: each bit of a byte of the row spread to a byte.
  static constexpr auto spread = [] {
    std::array<std::uint64_t, 256> table{};
    for (std::size_t b = 0; b < 256; ++b) {
      for (std::size_t i = 0; i < 8; ++i) table[b] |= std::uint64_t{(b >> i) & 1u} << (8 * i);
    }
    return table;
  }();
  for (std::int32_t y = 0; y < n; ++y) {
    const TBitLine<N>& row = trial.Rows[static_cast<std::size_t>(y)];
    std::uint8_t* const cells = Matrix.RowCells(y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(n); x += 8) {
      const std::uint64_t bytes = spread[row.W[x >> 6] >> (x & 63) & 0xFFu];
      std::memcpy(cells + x, &bytes, std::min<std::size_t>(8, static_cast<std::size_t>(n) - x));
    }
  }
  return chosen;
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// The mask trials compiled for processors with the popcount instruction:
// everything they call is inlined here (flatten), so that each count of set
// bits in them is the one instruction.
[[gnu::target("popcnt"), gnu::flatten]] std::int32_t SelectMaskWithPopcountInstruction(
    const TBitArray& Bits, const TErrorCorrectionLevel& Level, std::int32_t Version, TByteMatrix& Matrix) {
  const std::int32_t side = Matrix.ColumnCount();
  if (side <= 64) return SelectMaskPacked<1, TBuiltinPopCount>(Bits, Level, Version, Matrix);
  if (side <= 128) return SelectMaskPacked<2, TBuiltinPopCount>(Bits, Level, Version, Matrix);
  return SelectMaskPacked<3, TBuiltinPopCount>(Bits, Level, Version, Matrix);
}
#endif

}  // namespace

std::int32_t TEncoder::SelectMask(const TBitArray& Bits, const TErrorCorrectionLevel& Level, std::int32_t Version,
                                  TByteMatrix& Matrix) {
  if (Version < TVersion::MinNumber || Version > TVersion::MaxNumber ||
      Matrix.ColumnCount() != TVersion::ModulesPerSideOf(Version) ||
      Matrix.RowCount() != TVersion::ModulesPerSideOf(Version)) {
    return -1;  // no symbol to try masks on
  }
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  static const bool popcountInstruction = __builtin_cpu_supports("popcnt");
  if (popcountInstruction) return SelectMaskWithPopcountInstruction(Bits, Level, Version, Matrix);
#endif
  return WithLineWords(Matrix.ColumnCount(), [&]<std::size_t N>() {
    return SelectMaskPacked<N, TPortablePopCount>(Bits, Level, Version, Matrix);
  });
}

// The rules on their own, each on the matrix packed with as few words as
// its longer extent needs.
template <typename F>
std::int32_t OnPacked(const TByteMatrix& Matrix, F&& rule) {
  return WithLineWords(std::max(Matrix.ColumnCount(), Matrix.RowCount()),
                       [&]<std::size_t N>() { return rule(TPackedSymbol<N>(Matrix)); });
}

std::int32_t TEncoder::MaskPenalty(const TByteMatrix& Matrix) {
  return OnPacked(Matrix, [](const auto& s) { return PenaltyOf(s); });
}

std::int32_t TEncoder::LineRunPenalty(const TByteMatrix& Matrix, bool Horizontal) {
  return OnPacked(Matrix, [&](const auto& s) {
    return Horizontal ? RunsAcross(s.Columns, s.RowCount) : RunsAcross(s.Rows, s.ColumnCount);
  });
}

std::int32_t TEncoder::BlockPenalty(const TByteMatrix& Matrix) {
  return OnPacked(Matrix, [](const auto& s) { return BlocksOf(s); });
}

std::int32_t TEncoder::FinderLikePenalty(const TByteMatrix& Matrix) {
  return OnPacked(Matrix, [](const auto& s) {
    return FinderLikeAcross(s.Columns, s.RowCount) + FinderLikeAcross(s.Rows, s.ColumnCount);
  });
}

std::int32_t TEncoder::BalancePenalty(const TByteMatrix& Matrix) {
  return OnPacked(Matrix, [](const auto& s) { return BalanceOf(s); });
}

}  // namespace korvane
