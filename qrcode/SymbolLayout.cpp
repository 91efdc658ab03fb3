#include "SymbolLayout.h"

#include <array>

namespace korvane {

namespace {

// Every mask repeats every 12 rows and every 12 columns: bit m of
// kMaskedBy[y][x] is set where mask m inverts cell (x, y) of the 12 x 12
// corner.
constexpr auto kMaskedBy = [] {
  std::array<std::array<std::uint8_t, 12>, 12> table{};
  for (std::int32_t y = 0; y < 12; ++y) {
    for (std::int32_t x = 0; x < 12; ++x) {
      for (std::int32_t m = 0; m < 8; ++m) {
        if (TMatrixUtil::MaskCondition(m, x, y)) table[y][x] = static_cast<std::uint8_t>(table[y][x] | 1u << m);
      }
    }
  }
  return table;
}();

}  // namespace

const TSymbolLayout& SymbolLayoutFor(std::int32_t Version) {
  return OncePerVersion<TSymbolLayout>(Version, [](std::int32_t V) {
    const std::int32_t side = SymbolSide(V);
    TSymbolLayout layout{TByteMatrix(side, side), {}, {}, false};
    TMatrixUtil util;
    util.ClearToEmpty(layout.Functions);
    util.PlaceFunctionPatterns(V, layout.Functions);
    util.PlaceFormatInfo(TErrorCorrectionLevel::FromIndex(0), 0, layout.Functions);
    util.PlaceVersionInfo(V, layout.Functions);
    layout.DataCells = TMatrixUtil::DataCellsInWalkOrder(layout.Functions);
    layout.MaskedBy.reserve(layout.DataCells.size());
    for (const TMatrixUtil::TCell c : layout.DataCells) layout.MaskedBy.push_back(kMaskedBy[c.Y % 12][c.X % 12]);
    layout.Failed = util.Failed();
    return layout;
  });
}

}  // namespace korvane
