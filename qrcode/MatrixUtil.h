#pragma once

// Builds a complete QR Code symbol into a TByteMatrix: finder patterns and
// separators, the dark module, alignment and timing patterns, format and
// version information, and the data bits under one of the eight masks
// (ISO/IEC 18004, 6.3 to 6.9).
//
// Everything but the format information and the data bits is the same in
// every symbol of a version: that is the version's layout (SymbolLayout.h).
// Layout() makes it once per version by running the layout steps below on
// an empty matrix. BuildMatrix copies the layout, writes the format
// information of the level and mask, and places the data bits along the
// layout's walk under the mask.

#include "BitArray.h"
#include "ByteMatrix.h"
#include "SymbolLayout.h"
#include "Version.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korvane {

class TMatrixUtil final {
public:
  TMatrixUtil() = default;

  // Fills Matrix (previous contents irrelevant) with the symbol for the final
  // codeword sequence Bits, the level's format bits, Version and Mask 0..7.
  // Version must lie in TVersion::MinNumber..MaxNumber and Matrix have the
  // side of that version; otherwise Failed() becomes true and Matrix is left
  // as it was.
  void BuildMatrix(const TBitArray& Bits, const TErrorCorrectionLevel& Level, std::int32_t Version, std::int32_t Mask,
                   TByteMatrix& Matrix);

  // The layout of Version (TVersion::MinNumber..MaxNumber, unchecked): the
  // layout steps run once on an empty matrix of the version's side, kept for
  // the life of the program; safe to call from several threads.
  static const TSymbolLayout& Layout(std::int32_t Version);

  // The layout steps, in the order Layout runs them. Function patterns
  // must occupy every non-data cell before the data walk lists the rest.
  void ClearToEmpty(TByteMatrix& Matrix);
  void PlaceFunctionPatterns(std::int32_t Version, TByteMatrix& Matrix);
  void PlaceFormatInfo(const TErrorCorrectionLevel& Level, std::int32_t Mask, TByteMatrix& Matrix);
  void PlaceVersionInfo(std::int32_t Version, TByteMatrix& Matrix);
  // The cells of Matrix still empty, in the order the data walk fills them:
  // column pairs from the right edge leftward (column 6 skipped), the first
  // pair upward and each next pair the other way, right cell before left.
  // Micro QR symbols, whose timing column is column 0, pass TimingColumn 0.
  static std::vector<TCell> DataCellsInWalkOrder(const TByteMatrix& Matrix, std::int32_t TimingColumn = 6);

  // What BuildMatrix does to its copy of the layout: PlaceFormatInfo with the
  // symbol's level and mask, then PlaceDataBits. PlaceDataBits writes bit k
  // of Bits to data cell k of Layout, inverted where Mask inverts that cell
  // (no cell is inverted for a mask outside 0..7); cells left over after the
  // last bit take 0 before masking; surplus bits are not placed and make
  // Failed() true.
  void PlaceDataBits(const TSymbolLayout& Layout, const TBitArray& Bits, std::int32_t Mask, TByteMatrix& Matrix);

  // The parts of PlaceFunctionPatterns; alignment goes before timing, so the
  // timing step leaves cells that an alignment pattern already covers.
  void PlaceFindersAndSeparators(TByteMatrix& Matrix);
  void PlaceDarkModule(TByteMatrix& Matrix);
  void PlaceAlignmentPatterns(std::int32_t Version, TByteMatrix& Matrix);
  void PlaceTimingPatterns(TByteMatrix& Matrix);
  // X, Y: the pattern's top-left cell.
  void PlaceFinder(std::int32_t X, std::int32_t Y, TByteMatrix& Matrix);
  void PlaceHorizontalSeparator(std::int32_t X, std::int32_t Y, TByteMatrix& Matrix);
  void PlaceVerticalSeparator(std::int32_t X, std::int32_t Y, TByteMatrix& Matrix);
  void PlaceAlignment(std::int32_t X, std::int32_t Y, TByteMatrix& Matrix);

  // Appends the 15-bit format word
  //   bit 14..13 level FormatBits | 12..10 mask | 9..0 BCH remainder, xor 0x5412
  // (bit 14 first). Mask outside 0..7 appends nothing.
  void FormatInfoBits(const TErrorCorrectionLevel& Level, std::int32_t Mask, TBitArray& Bits);
  // The format word FormatInfoBits appends, as a number (bit 14 first in
  // the stream); 0 for a mask outside 0..7.
  static std::int32_t FormatWord(const TErrorCorrectionLevel& Level, std::int32_t Mask);
  // Where the format information goes in a symbol of side Side: bit k of the
  // format word (k = 0 the least significant) to cell k of the first copy
  // and cell 15 + k of the second.
  static std::array<TCell, 30> FormatInfoCellsFor(std::int32_t Side);
  // The one writer of the format cells: calls Write(Cell, Dark) for each of
  // the 30 cells of a symbol of side Side, Dark being the cell's bit of the
  // format word of Level and Mask (all light for a mask outside 0..7).
  template <typename F>
  static void ForEachFormatCell(const TErrorCorrectionLevel& Level, std::int32_t Mask, std::int32_t Side, F&& Write) {
    ForEachFormatCell(FormatInfoCellsFor(Side), FormatWord(Level, Mask), Write);
  }
  // The same with the cells (FormatInfoCellsFor) and the word (FormatWord)
  // worked out by the caller, for one who writes several format words into
  // symbols of one side.
  template <typename F>
  static void ForEachFormatCell(const std::array<TCell, 30>& Cells, std::int32_t Word, F&& Write) {
    for (std::size_t i = 0; i < Cells.size(); ++i) Write(Cells[i], (Word >> (i % 15) & 1) != 0);
  }
  // Appends the 18-bit version word: 6 bits of version, 12 of BCH remainder.
  void VersionInfoBits(std::int32_t Version, TBitArray& Bits);

  // Whether data mask Mask inverts the data bit of cell (X, Y) (ISO/IEC
  // 18004, Table 10, with row i = Y and column j = X); false for a mask
  // outside 0..7.
  static constexpr bool MaskCondition(std::int32_t Mask, std::int32_t X, std::int32_t Y) {
    switch (Mask) {
      case 0: return (X + Y) % 2 == 0;
      case 1: return Y % 2 == 0;
      case 2: return X % 3 == 0;
      case 3: return (X + Y) % 3 == 0;
      case 4: return (Y / 2 + X / 3) % 2 == 0;
      case 5: return (X * Y) % 2 + (X * Y) % 3 == 0;
      case 6: return ((X * Y) % 2 + (X * Y) % 3) % 2 == 0;
      case 7: return ((X * Y) % 3 + (X + Y) % 2) % 2 == 0;
      default: return false;
    }
  }
  // The masks that invert cell (X, Y): bit m set where MaskCondition(m, X, Y).
  static constexpr std::uint8_t MasksInverting(std::int32_t X, std::int32_t Y) {
    std::uint8_t masks = 0;
    for (std::int32_t m = 0; m < 8; ++m) masks = static_cast<std::uint8_t>(masks | MaskCondition(m, X, Y) << m);
    return masks;
  }

  // Remainder of Value * x^(deg Poly) divided by Poly over GF(2).
  static std::int32_t BCHRemainder(std::int32_t Value, std::int32_t Poly);
  // Bit positions up to and including the highest 1 bit; 0 for 0.
  static std::int32_t SignificantBitCount(std::uint32_t Value);
  static bool IsEmptyCell(std::int32_t Value) { return Value == -1; }

  // Set by any failed consistency check of a build; nothing else reads it.
  bool Failed() const { return FFailed; }

private:
  // Writes an n x n table at (x0, y0), stopping at the first occupied cell.
  template <std::size_t N>
  void PlacePattern(const std::uint8_t (&table)[N][N], std::int32_t x0, std::int32_t y0, TByteMatrix& Matrix);

  bool FFailed = false;
};

}  // namespace korvane
