// Micro QR Code: tables, padding and the building of a symbol.

#include "MicroQR.h"

#include "Encoder.h"
#include "MatrixUtil.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace korvane::micro {

namespace {

struct TVersionRow {
  std::int32_t Codewords;
  std::array<std::int32_t, 3> DataBits;      // L, M, Q; 0 for none
  std::array<std::int32_t, 3> SymbolNumber;  // of the format information; -1 for none
};

// clang-format off
constexpr std::array<TVersionRow, 4> kVersions = {{
  { 5, {20,   0,  0}, {0, -1, -1}},  // M1
  {10, {40,  32,  0}, {1,  2, -1}},  // M2
  {17, {84,  68,  0}, {3,  4, -1}},  // M3
  {24, {128, 112, 80}, {5,  6,  7}},  // M4
}};

// Character count widths for M1..M4 (0: the mode is not in that version).
constexpr std::array<std::int32_t, 4> kNumericCount      = {3, 4, 5, 6};
constexpr std::array<std::int32_t, 4> kAlphanumericCount = {0, 3, 4, 5};
constexpr std::array<std::int32_t, 4> kByteCount         = {0, 0, 4, 5};
constexpr std::array<std::int32_t, 4> kKanjiCount        = {0, 0, 3, 4};
// clang-format on

constexpr std::int32_t kFormatPoly = 0x537;
constexpr std::int32_t kFormatMask = 0x4445;
// The QR masks that are Micro QR's masks 0 to 3.
constexpr std::array<std::int32_t, 4> kQRMasks = {1, 4, 6, 7};

bool ValidVersion(std::int32_t Version) { return Version >= kMinVersion && Version <= kMaxVersion; }

const TVersionRow& Row(std::int32_t Version) { return kVersions[static_cast<std::size_t>(Version - 1)]; }

// Cells of the format information, bit 14 first: row 8 from column 1 to 8,
// then column 8 from row 7 up to row 1.
constexpr std::array<TCell, 15> kFormatCells = [] {
  std::array<TCell, 15> cells{};
  for (std::uint8_t i = 0; i < 8; ++i) cells[i] = {static_cast<std::uint8_t>(1 + i), 8};
  for (std::uint8_t i = 0; i < 7; ++i) cells[8 + i] = {8, static_cast<std::uint8_t>(7 - i)};
  return cells;
}();

// The symbol without data: finder, separator, timing, the format cells
// reserved (light); data cells empty (255).
TByteMatrix Functions(std::int32_t Version) {
  const std::int32_t side = ModulesPerSide(Version);
  TByteMatrix m(side, side);
  m.Fill(255);
  for (std::int32_t y = 0; y < 8; ++y) {
    for (std::int32_t x = 0; x < 8; ++x) {
      // Finder: dark ring, light ring, 3 x 3 dark centre; the separator
      // (row and column 7) light.
      const std::int32_t d = std::max(std::abs(x - 3), std::abs(y - 3));
      m.SetCell(x, y, x < 7 && y < 7 && d != 2);
    }
  }
  for (std::int32_t i = 8; i < side; ++i) {
    m.SetCell(i, 0, i % 2 == 0);
    m.SetCell(0, i, i % 2 == 0);
  }
  for (const TCell c : kFormatCells) m.SetCell(c.X, c.Y, false);
  return m;
}

// Where each module of a version comes from, row by row: a data cell's
// place in the walk (0 up), a fixed light or dark module, or format bit i
// (kFormatSource - i).
constexpr std::int16_t kLight = -1;
constexpr std::int16_t kDark = -2;
constexpr std::int16_t kFormatSource = -3;

struct TLayout {
  std::vector<std::int16_t> Source;
  std::array<std::vector<bool>, kMaskCount> Inverted;  // by each mask
};

TLayout MakeLayout(std::int32_t Version) {
  const TByteMatrix functions = Functions(Version);
  const std::int32_t side = ModulesPerSide(Version);
  TLayout layout;
  layout.Source.resize(static_cast<std::size_t>(side * side));
  for (std::int32_t y = 0; y < side; ++y) {
    for (std::int32_t x = 0; x < side; ++x) {
      layout.Source[static_cast<std::size_t>(y * side + x)] = functions.GetCell(x, y) == 1 ? kDark : kLight;
    }
  }
  for (std::size_t i = 0; i < kFormatCells.size(); ++i) {
    layout.Source[static_cast<std::size_t>(kFormatCells[i].Y * side + kFormatCells[i].X)] =
        static_cast<std::int16_t>(kFormatSource - static_cast<std::int32_t>(i));
  }
  const std::vector<TCell> cells = TMatrixUtil::DataCellsInWalkOrder(functions, 0);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    layout.Source[static_cast<std::size_t>(cells[k].Y * side + cells[k].X)] = static_cast<std::int16_t>(k);
  }
  for (std::int32_t m = 0; m < kMaskCount; ++m) {
    std::vector<bool>& inverted = layout.Inverted[static_cast<std::size_t>(m)];
    inverted.resize(layout.Source.size());
    for (std::int32_t y = 0; y < side; ++y) {
      for (std::int32_t x = 0; x < side; ++x) inverted[static_cast<std::size_t>(y * side + x)] = MaskCondition(m, x, y);
    }
  }
  return layout;
}

// The layouts of M1 to M4, made once.
const TLayout& LayoutOf(std::int32_t Version) {
  static const std::array<TLayout, 4> layouts = {MakeLayout(1), MakeLayout(2), MakeLayout(3), MakeLayout(4)};
  return layouts[static_cast<std::size_t>(Version - 1)];
}

// 16 times the fewer of the dark edge modules, plus the more.
constexpr std::int32_t EdgeScore(std::int32_t Right, std::int32_t Bottom) {
  return Right <= Bottom ? 16 * Right + Bottom : 16 * Bottom + Right;
}

}  // namespace

std::int32_t TotalCodewords(std::int32_t Version) { return ValidVersion(Version) ? Row(Version).Codewords : 0; }

std::int32_t DataBits(std::int32_t Version, std::uint8_t Level) {
  return ValidVersion(Version) && Level < 3 ? Row(Version).DataBits[Level] : 0;
}

std::int32_t SymbolNumber(std::int32_t Version, std::uint8_t Level) {
  return ValidVersion(Version) && Level < 3 ? Row(Version).SymbolNumber[Level] : -1;
}

std::uint32_t ModeIndicator(TDataMode Mode) {
  switch (Mode) {
    case TDataMode::dmAlphanumeric: return 1;
    case TDataMode::dmByte: return 2;
    case TDataMode::dmKanji: return 3;
    default: return 0;
  }
}

std::int32_t CharacterCountBits(TDataMode Mode, std::int32_t Version) {
  if (!ValidVersion(Version)) return 0;
  const auto i = static_cast<std::size_t>(Version - 1);
  switch (Mode) {
    case TDataMode::dmNumeric: return kNumericCount[i];
    case TDataMode::dmAlphanumeric: return kAlphanumericCount[i];
    case TDataMode::dmByte: return kByteCount[i];
    case TDataMode::dmKanji: return kKanjiCount[i];
    default: return 0;
  }
}

std::int32_t FormatWord(std::int32_t Version, std::uint8_t Level, std::int32_t Mask) {
  const std::int32_t number = SymbolNumber(Version, Level);
  if (number < 0 || Mask < 0 || Mask >= kMaskCount) return 0;
  const std::int32_t d = number << 2 | Mask;
  return ((d << 10) | TMatrixUtil::BCHRemainder(d, kFormatPoly)) ^ kFormatMask;
}

bool MaskCondition(std::int32_t Mask, std::int32_t X, std::int32_t Y) {
  return Mask >= 0 && Mask < kMaskCount && TMatrixUtil::MaskCondition(kQRMasks[static_cast<std::size_t>(Mask)], X, Y);
}

TByteArray DataCodewordsOf(const TBitArray& Bits, std::int32_t Version, std::uint8_t Level) {
  const std::int32_t capacity = DataBits(Version, Level);
  TBitArray bits = Bits;
  for (std::int32_t i = 0; i < TerminatorBits(Version) && bits.BitCount() < capacity; ++i) bits.AppendBit(false);
  while (bits.BitCount() % 8 != 0 && bits.BitCount() < capacity) bits.AppendBit(false);
  for (std::int32_t pad = 0; capacity - bits.BitCount() >= 8; ++pad) bits.AppendBits(pad % 2 == 0 ? 0xEC : 0x11, 8);
  while (bits.BitCount() < capacity) bits.AppendBit(false);
  TByteArray data(static_cast<std::size_t>(DataCodewords(capacity)), 0);
  // The last 4-bit codeword is read as the top half of a byte.
  if (capacity % 8 != 0) bits.AppendBits(0, 4);
  bits.CopyToBytes(0, data, 0, static_cast<std::int32_t>(data.size()));
  return data;
}

std::int32_t BuildSymbol(const TByteArray& Data, std::int32_t Version, std::uint8_t Level, std::int32_t Mask,
                         TByteMatrix& Matrix) {
  const std::int32_t dataBits = DataBits(Version, Level);
  const std::int32_t side = ModulesPerSide(Version);
  if (dataBits == 0 || Matrix.ColumnCount() != side || Matrix.RowCount() != side) return -1;
  TByteArray ec;
  TEncoder::ComputeECBytes(Data, TotalCodewords(Version) - DataCodewords(dataBits), ec);
  // Bit k of the placed stream: every data bit (four of the last codeword
  // in M1 and M3), then the error-correction codewords, then light.
  const auto placedBit = [&](std::size_t K) {
    if (K < static_cast<std::size_t>(dataBits)) return (Data[K / 8] >> (7 - K % 8) & 1) != 0;
    K -= static_cast<std::size_t>(dataBits);
    return K / 8 < ec.size() && (ec[K / 8] >> (7 - K % 8) & 1) != 0;
  };

  const TLayout& layout = LayoutOf(Version);
  // The module at X, Y under mask M, whose format word is Word.
  const auto module = [&](std::int32_t X, std::int32_t Y, std::int32_t M, std::int32_t Word) {
    const auto at = static_cast<std::size_t>(Y * side + X);
    const std::int16_t source = layout.Source[at];
    if (source >= 0)
      return placedBit(static_cast<std::size_t>(source)) != layout.Inverted[static_cast<std::size_t>(M)][at];
    if (source == kLight) return false;
    if (source == kDark) return true;
    return (Word >> (14 - (kFormatSource - source)) & 1) != 0;
  };
  if (Mask < 0 || Mask >= kMaskCount) {
    // The edge score of each mask, from the edge modules alone.
    std::int32_t best = -1;
    for (std::int32_t m = 0; m < kMaskCount; ++m) {
      const std::int32_t word = FormatWord(Version, Level, m);
      std::int32_t right = 0;
      std::int32_t bottom = 0;
      for (std::int32_t i = 1; i < side; ++i) {
        right += module(side - 1, i, m, word);
        bottom += module(i, side - 1, m, word);
      }
      if (const std::int32_t score = EdgeScore(right, bottom); score > best) {
        best = score;
        Mask = m;
      }
    }
  }
  const std::int32_t word = FormatWord(Version, Level, Mask);
  for (std::int32_t y = 0; y < side; ++y) {
    std::uint8_t* row = Matrix.RowCells(y);
    for (std::int32_t x = 0; x < side; ++x) row[x] = module(x, y, Mask, word) ? 1 : 0;
  }
  return Mask;
}

}  // namespace korvane::micro
