/*
 * Draws QR symbols into a byte matrix: finder, separator, alignment and timing patterns, format
 * and version information, then the masked data bits. Layout does the part that depends on the
 * version alone and lists the cells left over for data; BuildMatrix copies that layout, redraws
 * the format information and fills the listed cells. Drawing starts from a matrix of empty cells,
 * and most steps look at whether a cell is still empty, so their order matters. A step that cannot
 * finish sets FFailed instead of throwing, and nothing here clears that flag.
 */
#include "MatrixUtil.h"

#include <algorithm>
#include <array>
#include <bit>

namespace korvane {

namespace {

// clang-format off
constexpr std::uint8_t FinderPattern[7][7] = {
  {1, 1, 1, 1, 1, 1, 1},
  {1, 0, 0, 0, 0, 0, 1},
  {1, 0, 1, 1, 1, 0, 1},
  {1, 0, 1, 1, 1, 0, 1},
  {1, 0, 1, 1, 1, 0, 1},
  {1, 0, 0, 0, 0, 0, 1},
  {1, 1, 1, 1, 1, 1, 1},
};

constexpr std::uint8_t AlignmentPattern[5][5] = {
  {1, 1, 1, 1, 1},
  {1, 0, 0, 0, 1},
  {1, 0, 1, 0, 1},
  {1, 0, 0, 0, 1},
  {1, 1, 1, 1, 1},
};

// Alignment pattern centre coordinates, ISO/IEC 18004 Annex E, Table E.1;
// unused entries are -1.
constexpr std::array<std::array<std::int16_t, 7>, TVersion::MaxNumber> AlignmentCentres = {{
  {-1, -1, -1, -1, -1, -1, -1},  //  1
  { 6, 18, -1, -1, -1, -1, -1},  //  2
  { 6, 22, -1, -1, -1, -1, -1},  //  3
  { 6, 26, -1, -1, -1, -1, -1},  //  4
  { 6, 30, -1, -1, -1, -1, -1},  //  5
  { 6, 34, -1, -1, -1, -1, -1},  //  6
  { 6, 22, 38, -1, -1, -1, -1},  //  7
  { 6, 24, 42, -1, -1, -1, -1},  //  8
  { 6, 26, 46, -1, -1, -1, -1},  //  9
  { 6, 28, 50, -1, -1, -1, -1},  // 10
  { 6, 30, 54, -1, -1, -1, -1},  // 11
  { 6, 32, 58, -1, -1, -1, -1},  // 12
  { 6, 34, 62, -1, -1, -1, -1},  // 13
  { 6, 26, 46, 66, -1, -1, -1},  // 14
  { 6, 26, 48, 70, -1, -1, -1},  // 15
  { 6, 26, 50, 74, -1, -1, -1},  // 16
  { 6, 30, 54, 78, -1, -1, -1},  // 17
  { 6, 30, 56, 82, -1, -1, -1},  // 18
  { 6, 30, 58, 86, -1, -1, -1},  // 19
  { 6, 34, 62, 90, -1, -1, -1},  // 20
  { 6, 28, 50, 72, 94, -1, -1},  // 21
  { 6, 26, 50, 74, 98, -1, -1},  // 22
  { 6, 30, 54, 78, 102, -1, -1},  // 23
  { 6, 28, 54, 80, 106, -1, -1},  // 24
  { 6, 32, 58, 84, 110, -1, -1},  // 25
  { 6, 30, 58, 86, 114, -1, -1},  // 26
  { 6, 34, 62, 90, 118, -1, -1},  // 27
  { 6, 26, 50, 74, 98, 122, -1},  // 28
  { 6, 30, 54, 78, 102, 126, -1},  // 29
  { 6, 26, 52, 78, 104, 130, -1},  // 30
  { 6, 30, 56, 82, 108, 134, -1},  // 31
  { 6, 34, 60, 86, 112, 138, -1},  // 32
  { 6, 30, 58, 86, 114, 142, -1},  // 33
  { 6, 34, 62, 90, 118, 146, -1},  // 34
  { 6, 30, 54, 78, 102, 126, 150},  // 35
  { 6, 24, 50, 76, 102, 128, 154},  // 36
  { 6, 28, 54, 80, 106, 132, 158},  // 37
  { 6, 32, 58, 84, 110, 136, 162},  // 38
  { 6, 26, 54, 82, 110, 138, 166},  // 39
  { 6, 30, 58, 86, 114, 142, 170},  // 40
}};

// The first copy of the format information, next to the top-left finder:
// format bit k (k = 0 least significant) goes to cell (x[k], y[k]).
//                          k:  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14
constexpr std::int32_t FormatInfoX[15] = {8, 8, 8, 8, 8, 8, 8, 8, 7, 5, 4, 3, 2, 1, 0};
// Both lists skip 6, where the timing patterns run: y goes from 5 to 7 at k = 6, and x from 7 to 5
// at k = 9.
constexpr std::int32_t FormatInfoY[15] = {0, 1, 2, 3, 4, 5, 7, 8, 8, 8, 8, 8, 8, 8, 8};
// clang-format on

constexpr std::int32_t FormatInfoPoly = 0x537;    // x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
// Without this XOR, level bits 00 with mask 0 would give fifteen light cells, since the check bits
// of 0 are 0 too.
constexpr std::int32_t FormatInfoMask = 0x5412;   // 101010000010010
constexpr std::int32_t VersionInfoPoly = 0x1F25;  // x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1

static_assert(TVersion::ModulesPerSideOf(TVersion::MaxNumber) == TByteMatrix::MaxSide,
              "a byte matrix holds the largest symbol and nothing larger");

}  // namespace

// Matrix must already have the side of Version; otherwise it is left as it was and only FFailed is
// set. Its former content does not matter, as the layout replaces it whole.
void TMatrixUtil::BuildMatrix(const TBitArray& Bits, const TErrorCorrectionLevel& Level, std::int32_t Version,
                              std::int32_t Mask, TByteMatrix& Matrix) {
  if (Version < TVersion::MinNumber || Version > TVersion::MaxNumber ||
      Matrix.ColumnCount() != TVersion::ModulesPerSideOf(Version) ||
      Matrix.RowCount() != TVersion::ModulesPerSideOf(Version)) {
    FFailed = true;  // no symbol of this version fits the matrix
    return;
  }
  const TSymbolLayout& layout = Layout(Version);
  Matrix = layout.Functions;
  if (layout.Failed) FFailed = true;
  // Has to follow the copy, which brings in the format cells the layout was drawn with.
  PlaceFormatInfo(Level, Mask, Matrix);
  PlaceDataBits(layout, Bits, Mask, Matrix);
}

const TSymbolLayout& TMatrixUtil::Layout(std::int32_t Version) {
  return OncePerVersion<TSymbolLayout>(Version, [](std::int32_t V) {
    const std::int32_t side = TVersion::ModulesPerSideOf(V);
    TSymbolLayout layout{TByteMatrix(side, side), {}, {}, false};
    TMatrixUtil steps;
    steps.ClearToEmpty(layout.Functions);
    steps.PlaceFunctionPatterns(V, layout.Functions);
    // The level and mask here only stand in: what counts is that the format cells are no longer
    // empty when the data cells are collected. BuildMatrix writes the real values over them.
    steps.PlaceFormatInfo(TErrorCorrectionLevel::FromIndex(0), 0, layout.Functions);
    steps.PlaceVersionInfo(V, layout.Functions);
    // Takes whatever is still empty as data, so each function pattern and the version information
    // must be drawn by now.
    layout.DataCells = DataCellsInWalkOrder(layout.Functions);
    layout.MaskedBy.reserve(layout.DataCells.size());
    for (const TCell c : layout.DataCells) layout.MaskedBy.push_back(MasksInverting(c.X, c.Y));
    // The flag belongs to the local steps object, so it is kept with the layout for BuildMatrix to
    // pass on.
    layout.Failed = steps.Failed();
    return layout;
  });
}

void TMatrixUtil::ClearToEmpty(TByteMatrix& Matrix) { Matrix.Fill(255); }

// Finders go first because PlaceAlignmentPatterns recognizes unusable centres by their being
// taken. Timing goes last because from version 7 on some alignment patterns lie across row 6 and
// column 6: PlacePattern fails on a taken cell, while PlaceTimingPatterns steps over it.
void TMatrixUtil::PlaceFunctionPatterns(std::int32_t Version, TByteMatrix& Matrix) {
  PlaceFindersAndSeparators(Matrix);
  PlaceDarkModule(Matrix);
  PlaceAlignmentPatterns(Version, Matrix);
  PlaceTimingPatterns(Matrix);
}

template <std::size_t N>
void TMatrixUtil::PlacePattern(const std::uint8_t (&table)[N][N], std::int32_t x0, std::int32_t y0,
                               TByteMatrix& Matrix) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      const std::int32_t x = x0 + static_cast<std::int32_t>(j);
      const std::int32_t y = y0 + static_cast<std::int32_t>(i);
      // A clash ends the drawing at once, and the cells written before it stay written.
      if (!IsEmptyCell(Matrix.GetCell(x, y))) {
        FFailed = true;
        return;
      }
      Matrix.SetCell(x, y, static_cast<std::int32_t>(table[i][j]));
    }
  }
}

void TMatrixUtil::PlaceFinder(std::int32_t X, std::int32_t Y, TByteMatrix& Matrix) {
  PlacePattern(FinderPattern, X, Y, Matrix);
}

void TMatrixUtil::PlaceAlignment(std::int32_t X, std::int32_t Y, TByteMatrix& Matrix) {
  PlacePattern(AlignmentPattern, X, Y, Matrix);
}

void TMatrixUtil::PlaceHorizontalSeparator(std::int32_t X, std::int32_t Y, TByteMatrix& Matrix) {
  for (std::int32_t i = 0; i < 8; ++i) {
    if (!IsEmptyCell(Matrix.GetCell(X + i, Y))) {
      FFailed = true;
      return;
    }
    Matrix.SetCell(X + i, Y, 0);
  }
}

void TMatrixUtil::PlaceVerticalSeparator(std::int32_t X, std::int32_t Y, TByteMatrix& Matrix) {
  // Seven cells against the horizontal separator's eight: the corner cell belongs to the
  // horizontal one. At (7, 0) an eighth step would meet the taken cell (7, 7) and set FFailed.
  for (std::int32_t i = 0; i < 7; ++i) {
    if (!IsEmptyCell(Matrix.GetCell(X, Y + i))) {
      FFailed = true;
      return;
    }
    Matrix.SetCell(X, Y + i, 0);
  }
}

// Expects a square matrix. With side 21 the finders start at 0 and 14, and the separators lie in
// rows and columns 7 and 13.
void TMatrixUtil::PlaceFindersAndSeparators(TByteMatrix& Matrix) {
  const std::int32_t n = Matrix.ColumnCount();
  PlaceFinder(0, 0, Matrix);
  PlaceFinder(n - 7, 0, Matrix);
  PlaceFinder(0, n - 7, Matrix);
  PlaceHorizontalSeparator(0, 7, Matrix);
  PlaceHorizontalSeparator(n - 8, 7, Matrix);
  PlaceHorizontalSeparator(0, n - 8, Matrix);
  PlaceVerticalSeparator(7, 0, Matrix);
  PlaceVerticalSeparator(n - 8, 0, Matrix);
  PlaceVerticalSeparator(7, n - 7, Matrix);
}

void TMatrixUtil::PlaceDarkModule(TByteMatrix& Matrix) {
  const std::int32_t y = Matrix.RowCount() - 8;
  // Only a light cell counts as a clash; an empty one is the normal case. With side 21 the cell is
  // (8, 13), just above the second copy of the format information in column 8, which begins at row
  // 14.
  if (Matrix.GetCell(8, y) == 0) {
    FFailed = true;
    return;
  }
  Matrix.SetCell(8, y, 1);
}

void TMatrixUtil::PlaceAlignmentPatterns(std::int32_t Version, TByteMatrix& Matrix) {
  if (Version <= TVersion::MinNumber || Version > TVersion::MaxNumber) return;  // version 1 has none
  const auto& c = AlignmentCentres[static_cast<std::size_t>(Version - TVersion::MinNumber)];
  // Each pair of coordinates is a possible centre. Version 7 has 6, 22 and 38, so nine pairs; (6,
  // 6), (38, 6) and (6, 38) fall on finders, and six patterns are drawn.
  for (std::size_t i = 0; i < c.size(); ++i) {
    for (std::size_t j = 0; j < c.size(); ++j) {
      if (c[i] < 0 || c[j] < 0) continue;
      // Centres inside the finder patterns are already taken.
      if (!IsEmptyCell(Matrix.GetCell(c[j], c[i]))) continue;
      // A centre minus 2 is the top-left corner of the 5 x 5 pattern.
      PlaceAlignment(c[j] - 2, c[i] - 2, Matrix);
    }
  }
}

void TMatrixUtil::PlaceTimingPatterns(TByteMatrix& Matrix) {
  const std::int32_t n = Matrix.ColumnCount();
  // Runs between the separators, which end at 7 and begin again at n - 8. With side 21 that is 8
  // to 12, dark at 8, 10 and 12.
  for (std::int32_t i = 8; i <= n - 9; ++i) {
    const std::int32_t value = (i + 1) % 2;  // dark at even positions
    if (IsEmptyCell(Matrix.GetCell(i, 6))) Matrix.SetCell(i, 6, value);
    if (IsEmptyCell(Matrix.GetCell(6, i))) Matrix.SetCell(6, i, value);
  }
}

// The position of the highest set bit, counted from 1, and 0 for 0: 0x537 gives 11.
std::int32_t TMatrixUtil::SignificantBitCount(std::uint32_t Value) {
  return static_cast<std::int32_t>(std::bit_width(Value));
}

// Remainder of a division of polynomials over GF(2), where subtracting is XOR. Value is first
// shifted to make room for the check bits, then the highest bit is cancelled until fewer bits than
// Poly's are left. Version 7 with 0x1F25: 0x7000 ^ (0x1F25 << 2) = 0x0C94, which has 12 bits, so
// one step is enough.
std::int32_t TMatrixUtil::BCHRemainder(std::int32_t Value, std::int32_t Poly) {
  const std::int32_t d = SignificantBitCount(static_cast<std::uint32_t>(Poly));
  if (d == 0) return Value;  // division by the zero polynomial: nothing to reduce
  auto value = static_cast<std::uint32_t>(Value) << (d - 1);
  const auto poly = static_cast<std::uint32_t>(Poly);
  while (SignificantBitCount(value) >= d) value ^= poly << (SignificantBitCount(value) - d);
  return static_cast<std::int32_t>(value);
}

// Bits must come in empty: the count of 15 is checked on the whole array, so earlier content sets
// FFailed.
void TMatrixUtil::FormatInfoBits(const TErrorCorrectionLevel& Level, std::int32_t Mask, TBitArray& Bits) {
  if (Mask < 0 || Mask > 7) return;
  Bits.AppendBits(static_cast<std::uint32_t>(FormatWord(Level, Mask)), 15);
  if (Bits.BitCount() != 15) FFailed = true;
}

std::int32_t TMatrixUtil::FormatWord(const TErrorCorrectionLevel& Level, std::int32_t Mask) {
  if (Mask < 0 || Mask > 7) return 0;
  // Five data bits, the level in the upper two and the mask in the lower three, go above ten check
  // bits. For d = 1 the remainder is 0x137, the joined word 0x537, and after the XOR 0x5125.
  const std::int32_t d = Level.FormatBits() * 8 + Mask;
  return ((d << 10) | BCHRemainder(d, FormatInfoPoly)) ^ FormatInfoMask;
}

// Six version bits, then twelve check bits, appended to an array that must be empty. Version 7
// gives 000111 and 110010010100.
void TMatrixUtil::VersionInfoBits(std::int32_t Version, TBitArray& Bits) {
  Bits.AppendBits(static_cast<std::uint32_t>(Version), 6);
  Bits.AppendBits(static_cast<std::uint32_t>(BCHRemainder(Version, VersionInfoPoly)), 12);
  if (Bits.BitCount() != 18) FFailed = true;
}

// Entries k and 15 + k are the two places of format bit k. With side 21 the second copy takes x =
// 20 down to 13 in row 8, then y = 14 to 20 in column 8. Coordinates fit a byte because the
// largest side is 177.
std::array<TCell, 30> TMatrixUtil::FormatInfoCellsFor(std::int32_t Side) {
  std::array<TCell, 30> cells{};
  for (std::int32_t k = 0; k < 15; ++k) {
    const auto i = static_cast<std::size_t>(k);
    cells[i] = {static_cast<std::uint8_t>(FormatInfoX[k]), static_cast<std::uint8_t>(FormatInfoY[k])};
    // The second copy: row 8 from the right edge leftward, then column 8 from
    // row Side - 7 down to the bottom.
    cells[15 + i] =
        k < 8 ? TCell{static_cast<std::uint8_t>(Side - 1 - k), 8} : TCell{8, static_cast<std::uint8_t>(Side - 15 + k)};
  }
  return cells;
}

// Writes without asking whether a cell is empty, which lets BuildMatrix redraw the format
// information over a finished layout.
void TMatrixUtil::PlaceFormatInfo(const TErrorCorrectionLevel& Level, std::int32_t Mask, TByteMatrix& Matrix) {
  ForEachFormatCell(Level, Mask, Matrix.ColumnCount(),
                    [&Matrix](TCell c, bool dark) { Matrix.SetCell(c.X, c.Y, dark); });
}

void TMatrixUtil::PlaceVersionInfo(std::int32_t Version, TByteMatrix& Matrix) {
  // Smaller versions carry no version information, and their cells here remain data cells.
  if (Version < 7) return;
  TBitArray v;
  VersionInfoBits(Version, v);
  const std::int32_t n = Matrix.ColumnCount();
  for (std::int32_t a = 0; a < 6; ++a) {
    for (std::int32_t b = 0; b < 3; ++b) {
      // Reads the array from its end: the last bit appended goes to (0, n - 11), the first to (5,
      // n - 9). The two blocks mirror each other across the diagonal and touch the separators at n
      // - 8.
      const bool bit = v.GetBit(17 - (3 * a + b));
      Matrix.SetCell(a, n - 11 + b, bit);
      Matrix.SetCell(n - 11 + b, a, bit);
    }
  }
}

// Walks strips two columns wide from the right edge to the left, the first upward and then by
// turns down and up, taking the right cell of each row before the left. The order is the result:
// bit k of the data goes to entry k.
std::vector<TCell> TMatrixUtil::DataCellsInWalkOrder(const TByteMatrix& Matrix, std::int32_t TimingColumn) {
  const std::int32_t n = Matrix.ColumnCount();
  std::vector<TCell> cells;
  cells.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  std::int32_t x = n - 1;
  std::int32_t y = n - 1;
  std::int32_t direction = -1;
  while (x > 0) {
    // Shifts the remaining strips by one: with side 21 and TimingColumn 6, x runs 20, 18, ... 8,
    // then 5, 3, 1, so the last strip covers columns 1 and 0.
    if (x == TimingColumn) --x;  // the vertical timing pattern's column is never visited
    while (y >= 0 && y < n) {
      for (std::int32_t cx = x; cx >= x - 1; --cx) {
        if (IsEmptyCell(Matrix.GetCell(cx, y)))
          cells.push_back({static_cast<std::uint8_t>(cx), static_cast<std::uint8_t>(y)});
      }
      y += direction;
    }
    direction = -direction;
    // The inner loop leaves y one row outside, at -1 or n; one step in the new direction puts it
    // back on the edge row where the next strip starts.
    y += direction;
    x -= 2;
  }
  return cells;
}

// Fills each data cell, even when the bits run out: the rest count as 0 and are masked like the
// others. Version 2, for example, has 359 data cells for 352 codeword bits, which leaves seven
// such cells.
void TMatrixUtil::PlaceDataBits(const TSymbolLayout& Layout, const TBitArray& Bits, std::int32_t Mask,
                                TByteMatrix& Matrix) {
  const auto bitCount = static_cast<std::size_t>(Bits.BitCount());
  const std::size_t placed = std::min(bitCount, Layout.DataCells.size());
  const bool knownMask = Mask >= 0 && Mask <= 7;
  // Keeps the shift below within 0 to 7 for whatever Mask was passed; knownMask then decides
  // whether the result counts, so an unknown mask leaves the data uninverted.
  const auto maskBit = static_cast<std::uint32_t>(Mask) & 7u;
  for (std::size_t k = 0; k < Layout.DataCells.size(); ++k) {
    const TCell c = Layout.DataCells[k];
    const bool bit = k < placed && Bits.GetBit(static_cast<std::int32_t>(k));
    const bool inverted = knownMask && (Layout.MaskedBy[k] >> maskBit & 1u) != 0;
    // Inequality of two booleans is XOR: a masked cell shows the opposite of its bit.
    Matrix.SetCell(c.X, c.Y, bit != inverted);
  }
  // Surplus bits are left out and reported only after the matrix has been filled.
  if (placed != bitCount) FFailed = true;
}

}  // namespace korvane
