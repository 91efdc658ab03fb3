#pragma once

// Builds a complete QR Code symbol into a TByteMatrix: finder patterns and
// separators, the dark module, alignment and timing patterns, format and
// version information, and the data bits under one of the eight masks
// (ISO/IEC 18004, 6.3 to 6.9).

#include "BitArray.h"
#include "ByteMatrix.h"
#include "Version.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korvane {

class TMatrixUtil final {
public:
  TMatrixUtil() = default;

  // Fills Matrix (side 17 + 4 * Version, previous contents irrelevant) with
  // the symbol for the final codeword sequence Bits, the level's format
  // bits, Version 1..40 and Mask 0..7.
  void BuildMatrix(const TBitArray& Bits, const TErrorCorrectionLevel& Level, std::int32_t Version,
                   std::int32_t Mask, TByteMatrix& Matrix);

  // The steps of BuildMatrix, in the order it runs them. Function patterns
  // must occupy every non-data cell before the data walk fills the rest.
  void ClearToEmpty(TByteMatrix& Matrix);
  void PlaceFunctionPatterns(std::int32_t Version, TByteMatrix& Matrix);
  void PlaceFormatInfo(const TErrorCorrectionLevel& Level, std::int32_t Mask, TByteMatrix& Matrix);
  void PlaceVersionInfo(std::int32_t Version, TByteMatrix& Matrix);
  void PlaceDataBits(const TBitArray& Bits, std::int32_t Mask, TByteMatrix& Matrix);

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
  // Appends the 18-bit version word: 6 bits of version, 12 of BCH remainder.
  void VersionInfoBits(std::int32_t Version, TBitArray& Bits);

  // Remainder of Value * x^(deg Poly) divided by Poly over GF(2).
  static std::int32_t BCHRemainder(std::int32_t Value, std::int32_t Poly);
  // Bit positions up to and including the highest 1 bit; 0 for 0.
  static std::int32_t SignificantBitCount(std::uint32_t Value);
  static bool IsEmptyCell(std::int32_t Value) { return Value == -1; }
  // Whether data mask Mask inverts the data bit of cell (X, Y) (ISO/IEC
  // 18004, Table 10, with row i = Y and column j = X); false for a mask
  // outside 0..7. Every mask repeats every 12 rows and every 12 columns.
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

  // The cells of Matrix still empty, in the order the data walk fills them:
  // column pairs from the right edge leftward (column 6 skipped), the first
  // pair upward and each next pair the other way, right cell before left.
  struct TCell {
    std::uint8_t X, Y;
  };
  static std::vector<TCell> DataCellsInWalkOrder(const TByteMatrix& Matrix);
  // Where the format information goes in a symbol of side Side: bit k of the
  // format word (k = 0 the least significant) to cell k of the first copy
  // and cell 15 + k of the second.
  static std::array<TCell, 30> FormatInfoCellsFor(std::int32_t Side);

  // Set by any failed consistency check of a build; nothing else reads it.
  bool Failed() const { return FFailed; }

private:
  // Writes an n x n table at (x0, y0), stopping at the first occupied cell.
  template <std::size_t N>
  void PlacePattern(const std::uint8_t (&table)[N][N], std::int32_t x0, std::int32_t y0,
                    TByteMatrix& Matrix);

  bool FFailed = false;
};

}  // namespace korvane
