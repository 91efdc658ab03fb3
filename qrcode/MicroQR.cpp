// Micro QR Code: tables, padding and the building of a symbol.

#include "MicroQR.h"

#include "Encoder.h"
#include "MatrixUtil.h"

#include <array>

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

std::int32_t MaskScore(const TByteMatrix& Matrix) {
  const std::int32_t last = Matrix.ColumnCount() - 1;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  for (std::int32_t i = 1; i <= last; ++i) {
    right += Matrix.GetCell(last, i) == 1;
    bottom += Matrix.GetCell(i, last) == 1;
  }
  return right <= bottom ? 16 * right + bottom : 16 * bottom + right;
}

std::int32_t BuildSymbol(const TByteArray& Data, std::int32_t Version, std::uint8_t Level, std::int32_t Mask,
                         TByteMatrix& Matrix) {
  const std::int32_t dataBits = DataBits(Version, Level);
  const std::int32_t side = ModulesPerSide(Version);
  if (dataBits == 0 || Matrix.ColumnCount() != side || Matrix.RowCount() != side) return -1;
  TByteArray ec;
  TEncoder::ComputeECBytes(Data, TotalCodewords(Version) - DataCodewords(dataBits), ec);
  // The placed bits: every data bit (four of the last codeword in M1 and
  // M3), then the error-correction codewords.
  TBitArray bits;
  for (std::int32_t i = 0; i < dataBits; ++i) {
    bits.AppendBit((Data[static_cast<std::size_t>(i / 8)] >> (7 - i % 8) & 1) != 0);
  }
  for (const std::uint8_t b : ec) bits.AppendBits(b, 8);

  const TByteMatrix functions = Functions(Version);
  const std::vector<TCell> cells = TMatrixUtil::DataCellsInWalkOrder(functions, 0);
  const auto build = [&](std::int32_t m, TByteMatrix& Out) {
    for (std::int32_t y = 0; y < side; ++y) {
      for (std::int32_t x = 0; x < side; ++x) Out.SetCell(x, y, functions.GetCell(x, y) == 1);
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const bool bit = static_cast<std::int32_t>(k) < bits.BitCount() && bits.GetBit(static_cast<std::int32_t>(k));
      Out.SetCell(cells[k].X, cells[k].Y, bit != MaskCondition(m, cells[k].X, cells[k].Y));
    }
    const std::int32_t word = FormatWord(Version, Level, m);
    for (std::size_t i = 0; i < kFormatCells.size(); ++i) {
      Out.SetCell(kFormatCells[i].X, kFormatCells[i].Y, (word >> (14 - i) & 1) != 0);
    }
  };
  if (Mask < 0 || Mask >= kMaskCount) {
    std::int32_t best = -1;
    for (std::int32_t m = 0; m < kMaskCount; ++m) {
      TByteMatrix trial(side, side);
      build(m, trial);
      if (const std::int32_t score = MaskScore(trial); score > best) {
        best = score;
        Mask = m;
      }
    }
  }
  build(Mask, Matrix);
  return Mask;
}

}  // namespace korvane::micro
