#pragma once

// Micro QR Code (ISO/IEC 18004, the Micro QR parts of 6 and 7): versions
// M1 to M4, the tables the encoder needs and the building of a symbol.
//
//   version  side  codewords  data bits L / M / Q        modes
//   M1       11     5         20 (error detection only)  numeric
//   M2       13    10         40 / 32                    + alphanumeric
//   M3       15    17         84 / 68                    + byte, Kanji
//   M4       17    24        128 / 112 / 80              + byte, Kanji
//
// M1 and M3 end their data with a codeword of 4 bits. Each symbol is one
// Reed-Solomon block; it has one finder pattern (top left), timing patterns
// along the top and left edges and one copy of the 15-bit format
// information (symbol number and mask, BCH as QR Code, xor 0x4445). Its four
// masks are the QR masks 1, 4, 6 and 7; the mask whose right and bottom
// edges hold the most dark modules, the fewer of the two counted sixteen
// times, is chosen. Readers want a quiet zone of two modules at least.

#include "BitArray.h"
#include "ByteMatrix.h"
#include "DataMode.h"

#include <cstdint>

namespace korvane::micro {

inline constexpr std::int32_t kMinVersion = 1;  // M1
inline constexpr std::int32_t kMaxVersion = 4;  // M4
inline constexpr std::int32_t kMaskCount = 4;
inline constexpr std::int32_t kMinQuietZone = 2;

constexpr std::int32_t ModulesPerSide(std::int32_t Version) { return 2 * Version + 9; }
// All codewords of the symbol, data and error correction.
std::int32_t TotalCodewords(std::int32_t Version);
// The data bits of Version at level index Level (0 L, 1 M, 2 Q); 0 when the
// version has no such level. M1 has one (error detection only), served as L.
std::int32_t DataBits(std::int32_t Version, std::uint8_t Level);
// The data codewords (the 4-bit last one of M1 and M3 counted whole).
constexpr std::int32_t DataCodewords(std::int32_t DataBits) { return (DataBits + 7) / 8; }
// The 3-bit symbol number of the format information; -1 for none.
std::int32_t SymbolNumber(std::int32_t Version, std::uint8_t Level);

// Mode indicator: 0 bits in M1, 1 in M2, 2 in M3, 3 in M4; the value is
// 0 numeric, 1 alphanumeric, 2 byte, 3 Kanji.
constexpr std::int32_t ModeIndicatorBits(std::int32_t Version) { return Version - 1; }
std::uint32_t ModeIndicator(TDataMode Mode);
// Width of the character count field; 0 when Version cannot hold Mode.
std::int32_t CharacterCountBits(TDataMode Mode, std::int32_t Version);
// The terminator: 3, 5, 7 or 9 zero bits.
constexpr std::int32_t TerminatorBits(std::int32_t Version) { return 2 * Version + 1; }

// The 15-bit format word of Version, Level and Mask 0..3 (0 when the
// version has no such level).
std::int32_t FormatWord(std::int32_t Version, std::uint8_t Level, std::int32_t Mask);
// Whether mask Mask (0..3) inverts the data module at column X, row Y.
bool MaskCondition(std::int32_t Mask, std::int32_t X, std::int32_t Y);

// Terminates and pads a data stream of Bits to DataBits(Version, Level):
// the terminator (cut short at the end), zeros to a codeword boundary, pad
// codewords EC 11 ..., and a last 4-bit codeword of zeros in M1 and M3.
// Returns the data codewords, the last of M1 and M3 in its top four bits.
TByteArray DataCodewordsOf(const TBitArray& Bits, std::int32_t Version, std::uint8_t Level);

// Fills Matrix (the side of Version) with the symbol of data codewords Data
// followed by the error-correction codewords, under Mask; for Mask -1 the
// mask of the highest edge score, the lowest on ties. Returns the mask.
std::int32_t BuildSymbol(const TByteArray& Data, std::int32_t Version, std::uint8_t Level, std::int32_t Mask,
                         TByteMatrix& Matrix);

}  // namespace korvane::micro
