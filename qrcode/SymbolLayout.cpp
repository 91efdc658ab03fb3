#include "SymbolLayout.h"

namespace korvane {

const TSymbolLayout& SymbolLayoutFor(std::int32_t Version) {
  return OncePerVersion<TSymbolLayout>(Version, [](std::int32_t V) {
    const std::int32_t side = SymbolSide(V);
    TSymbolLayout layout{TByteMatrix(side, side), {}};
    TMatrixUtil util;
    util.ClearToEmpty(layout.Functions);
    util.PlaceFunctionPatterns(V, layout.Functions);
    util.PlaceFormatInfo(TErrorCorrectionLevel::FromIndex(0), 0, layout.Functions);
    util.PlaceVersionInfo(V, layout.Functions);
    layout.DataCells = TMatrixUtil::DataCellsInWalkOrder(layout.Functions);
    layout.Failed = util.Failed();
    return layout;
  });
}

}  // namespace korvane
