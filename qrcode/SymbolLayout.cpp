#include "SymbolLayout.h"

namespace korvane {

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
    for (const TMatrixUtil::TCell c : layout.DataCells) {
      std::uint8_t masks = 0;
      for (std::int32_t m = 0; m < 8; ++m) {
        if (TMatrixUtil::MaskCondition(m, c.X, c.Y)) masks = static_cast<std::uint8_t>(masks | 1u << m);
      }
      layout.MaskedBy.push_back(masks);
    }
    layout.Failed = util.Failed();
    return layout;
  });
}

}  // namespace korvane
